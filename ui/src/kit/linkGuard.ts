// Links inside pages never take the window anywhere: the page is the whole
// program, and an address outside it must not open inside the program's
// window (web addresses of a tree open in the system browser through the
// back end instead). Jumps within the page and downloads stay as they are.

function blocked(event: MouseEvent): boolean {
  const anchor = (event.target as Element | null)?.closest?.("a[href]");
  if (!(anchor instanceof HTMLAnchorElement) || anchor.hasAttribute("download")) return false;
  const target = new URL(anchor.href, location.href);
  const here = new URL(location.href);
  const withinPage = target.origin === here.origin && target.pathname === here.pathname && target.search === here.search;
  return !(withinPage && target.hash !== "");
}

/** Cancels every click on a link that would leave the page. */
export function guardLinks(root: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    if (blocked(event)) event.preventDefault();
  };
  root.addEventListener("click", onClick, true);
  root.addEventListener("auxclick", onClick, true);
  return () => {
    root.removeEventListener("click", onClick, true);
    root.removeEventListener("auxclick", onClick, true);
  };
}
