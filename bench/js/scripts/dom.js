var p = document.getElementById('p'); var i = 0; var n = 0;
while (i < 20000) { p.title = 'v' + i; n = n + p.title.length + p.id.length; i = i + 1; }
