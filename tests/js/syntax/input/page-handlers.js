// A page script: finds elements, wires click handlers and keeps a counter.
let clicks = 0;
const button = document.getElementById("go");
function label(count) {
  if (count == 1) return "clicked once";
  return "clicked " + count + " times";
}
button.addEventListener("click", function (event) {
  clicks++;
  event.target.textContent = label(clicks);
  document.querySelector('.status').classList.toggle("busy");
});
var items = document.querySelectorAll("li");
for (let i = 0; i < items.length; i += 1) {
  items[i].style.color = i % 2 == 0 ? "red" : "blue";
}
