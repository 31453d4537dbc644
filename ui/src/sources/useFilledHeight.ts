// The height a list may fill in a column laid out by the page: the holder
// stretches in its flex column and the list inside it is drawn at the
// height the holder was given, which follows the window as it is resized.
import { useLayoutEffect, useRef, useState } from "react";

/** A ref for the stretching holder and its height, `fallback` until the page has laid it out. */
export function useFilledHeight(fallback: number) {
  const holder = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(fallback);
  useLayoutEffect(() => {
    const element = holder.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (element.clientHeight > 0) setHeight(element.clientHeight);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { holder, height };
}
