/* Loads data with fetch, awaits it and renders a list. */
async function load(url) {
  const response = await fetch(url);
  if (!response.ok) return [];
  const data = await response.json();
  return data.items;
}
const show = async (target) => {
  let list = await load('/items.json');
  let i = 0;
  while (i < list.length) {
    target.appendChild(document.createElement(`li`));
    i = i + 1;
  }
};
new Promise(resolve => resolve(1)).then(x => x * 2).catch(e => undefined);
import("./lazy.js").then(m => m.start());
