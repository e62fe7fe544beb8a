import "./polyfill.js";
import main, { helper as help, other } from "./lib.js";
export { shared as common } from "./shared.js";
export const version = "1.0";
export function start() { help(main); }
export default async function boot() { await start(); }
let hidden = 1;
export { hidden as visible, other };
import("./dynamic.js");
