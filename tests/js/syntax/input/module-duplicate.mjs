import { a } from "./a.js";
let a = 2;
