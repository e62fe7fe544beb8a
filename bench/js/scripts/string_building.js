var s = ''; var i = 0; while (i < 20000) { s = s + 'x' + i; i = i + 1; }
