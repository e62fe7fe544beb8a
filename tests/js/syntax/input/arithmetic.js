let a = 1 + 2 * 3 - 4 / 5 % 6;
let b = (a + 1) * -a + +"3" - !true;
let c = a < b && b <= c || c > d && d >= e;
let d = a == b != c === d !== e;
let e = x ? (y ? 1 : 2) : c ? 3 : 4;
let f = [1, 2.5, 3., 0.125, [], [[]]];
x = y = z += 2;
