// The stand-in page until the front end is built in: it takes its window
// from the host, shows the name of the tree open in it, and reads it again
// whenever the tree changes.
const treeLine = document.getElementById("tree");
const windowLine = document.getElementById("window");

// A reload presents the window's token again, so the window and its tree
// are kept; a page the program opened finds its token in the address.
async function openWindow() {
  const claimed = new URLSearchParams(location.search).get("window");
  const known = claimed || sessionStorage.getItem("quorvel-window");
  const response = await fetch("/window", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(known ? { token: known } : {}),
  });
  if (!response.ok) throw new Error(`The window could not be opened (${response.status})`);
  const opened = await response.json();
  sessionStorage.setItem("quorvel-window", opened.token);
  return opened;
}

async function invoke(token, command, args = {}) {
  const response = await fetch(`/ipc/${command}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "Quorvel-Window": token },
    body: JSON.stringify(args),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(answer);
  return answer;
}

async function showTree(token) {
  try {
    const info = await invoke(token, "tree_info");
    treeLine.textContent = info.name;
  } catch (error) {
    treeLine.textContent = error.message === "no tree is open" ? "No tree is open" : error.message;
  }
}

async function start() {
  const opened = await openWindow();
  windowLine.textContent = `Window ${opened.label}`;
  const events = new EventSource(`/events?window=${opened.token}`);
  events.addEventListener("tree-changed", () => showTree(opened.token));
  window.addEventListener("pagehide", () => {
    navigator.sendBeacon(`/window/close?window=${opened.token}`);
  });
  await showTree(opened.token);
  document.body.dataset.ready = "true";
}

start().catch((error) => {
  treeLine.textContent = error.message;
});
