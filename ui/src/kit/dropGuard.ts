// A drag that nothing in the page takes is refused, so the drag's source
// (a file manager) shows that the drop goes nowhere: without this the
// browser engine takes any dragged file itself and would show it in place
// of the program (the native window ignores that, a browser tab leaves the
// program). The page's own drop zones cancel the events over them first, and
// a drag the program's window takes as file paths never reaches the page.

function refuse(event: DragEvent): void {
  if (event.defaultPrevented) return;
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
}

function swallow(event: DragEvent): void {
  if (!event.defaultPrevented) event.preventDefault();
}

/** Refuses every drag and drop that no part of the page cancelled. */
export function guardDrops(root: Document = document): () => void {
  // Listened for on the way back up, after every element below had its turn.
  root.addEventListener("dragenter", refuse);
  root.addEventListener("dragover", refuse);
  root.addEventListener("drop", swallow);
  return () => {
    root.removeEventListener("dragenter", refuse);
    root.removeEventListener("dragover", refuse);
    root.removeEventListener("drop", swallow);
  };
}
