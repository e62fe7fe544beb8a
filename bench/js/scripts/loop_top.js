var i = 0; var s = 0; while (i < 200000) { s = s + i; i = i + 1; }
