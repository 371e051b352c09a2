"use strict";
(function () {
  var tip = document.getElementById("tip");
  // On paper, what is folded away is shown.
  window.addEventListener("beforeprint", function () {
    Array.prototype.forEach.call(document.querySelectorAll("details"), function (d) { d.open = true; });
  });
  var table = document.getElementById("records");
  if (!table) return;
  var rows = Array.prototype.slice.call(table.querySelectorAll("tr.rec"));

  function listingOf(row) { return row.nextElementSibling; }
  function setOpen(row, open) {
    row.setAttribute("aria-expanded", open ? "true" : "false");
    listingOf(row).hidden = !open;
  }
  function toggle(row) { setOpen(row, row.getAttribute("aria-expanded") !== "true"); }

  table.addEventListener("click", function (e) {
    var row = e.target.closest("tr.rec");
    if (row) toggle(row);
  });
  table.addEventListener("keydown", function (e) {
    var row = e.target.closest("tr.rec");
    if (!row) return;
    if (e.key === "Enter" || e.key === " ") { e.preventDefault(); toggle(row); }
    else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      var shown = rows.filter(function (r) { return !r.hidden; });
      var next = shown[shown.indexOf(row) + (e.key === "ArrowDown" ? 1 : -1)];
      if (next) next.focus();
    }
  });

  var lane = document.getElementById("f-lane");
  var code = document.getElementById("f-code");
  var kind = document.getElementById("f-kind");
  var text = document.getElementById("f-text");
  var count = document.getElementById("f-count");
  var texts = rows.map(function (r) { return (r.textContent + "\n" + listingOf(r).textContent).toLowerCase(); });

  function filter() {
    var words = text.value.toLowerCase().split(/\s+/).filter(Boolean);
    var shown = 0;
    rows.forEach(function (r, i) {
      var ok = (!lane.value || r.dataset.lane === lane.value) &&
        (!code.value || r.dataset.code === code.value) &&
        (!kind.value || r.dataset.kind === kind.value) &&
        words.every(function (w) { return texts[i].indexOf(w) >= 0; });
      r.hidden = !ok;
      if (!ok) setOpen(r, false);
      if (ok) ++shown;
    });
    count.textContent = shown + " of " + rows.length + " rows shown";
  }
  [lane, code, kind].forEach(function (s) { s.addEventListener("change", filter); });
  text.addEventListener("input", filter);
  document.getElementById("f-clear").addEventListener("click", function () {
    lane.value = ""; code.value = ""; kind.value = ""; text.value = ""; filter();
  });
  filter();

  // A mark's record beside it on hover or focus; Enter opens its row.
  function show(mark, x, y) {
    tip.textContent = mark.getAttribute("aria-label");
    tip.hidden = false;
    var w = tip.offsetWidth, h = tip.offsetHeight;
    tip.style.left = Math.max(4, Math.min(window.innerWidth - w - 4, x + 12)) + "px";
    tip.style.top = Math.max(4, Math.min(window.innerHeight - h - 4, y + 12)) + "px";
  }
  function hide() { tip.hidden = true; }
  function open(mark) {
    var id = mark.dataset.row;
    var row = id && document.getElementById(id);
    if (!row) return;
    if (row.hidden) { lane.value = ""; code.value = ""; kind.value = ""; text.value = ""; filter(); }
    setOpen(row, true);
    row.focus();
    row.scrollIntoView({ block: "center" });
  }
  Array.prototype.forEach.call(document.querySelectorAll(".mark"), function (m) {
    m.addEventListener("mouseenter", function (e) { show(m, e.clientX, e.clientY); });
    m.addEventListener("mousemove", function (e) { show(m, e.clientX, e.clientY); });
    m.addEventListener("mouseleave", hide);
    m.addEventListener("focus", function () { var b = m.getBoundingClientRect(); show(m, b.right, b.top); });
    m.addEventListener("blur", hide);
    m.addEventListener("click", function () { open(m); });
    m.addEventListener("keydown", function (e) { if (e.key === "Enter") { e.preventDefault(); open(m); } });
  });
})();
