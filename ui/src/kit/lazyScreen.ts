// A dialog whose code is left out of the first page load. A `React.lazy`
// component suspends the first time it is drawn, however soon its code is
// in, and React keeps a fallback on show for a while once it has shown one:
// the dialog and its first field come a quarter of a second or more after
// the command, and the keys typed meanwhile go to the menu or the page and
// are lost. So the code of these dialogs is fetched once the page has
// settled, and a dialog whose code is in is drawn at once, in the same
// render as the command that opens it.
//
// A dialog opened before its code is in shows its frame meanwhile, which
// holds the keys typed for its first field.
import { createElement, lazy, useState, type ComponentType, type ReactElement } from "react";
import { LoadingDialog } from "./LoadingDialog";

export type LazyScreen<P extends object> = ComponentType<P> & { preload: () => Promise<unknown> };

const screens: LazyScreen<never>[] = [];

function lazyComponent<P extends object>(
  load: () => Promise<ComponentType<P>>,
  whileLoading?: (props: P, coming: ReactElement) => ReactElement,
): LazyScreen<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (component) => (loaded = component),
      (failure: unknown) => {
        // A failed fetch is tried again by the next draw.
        loading = null;
        throw failure;
      },
    ));
  const Suspending = lazy(() => preload().then((component) => ({ default: component })));
  function Screen(props: P) {
    // Fixed for the mount: a dialog drawn while its code was coming keeps
    // its component, and so its state, once the code is in.
    const [component] = useState<ComponentType<P>>(() => loaded ?? Suspending);
    const drawn = createElement(component, props);
    return component === Suspending && whileLoading ? whileLoading(props, drawn) : drawn;
  }
  const screen = Object.assign(Screen, { preload });
  screens.push(screen as LazyScreen<never>);
  return screen;
}

export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  return lazyComponent(load);
}

/** A lazy dialog: `title` is the one its frame shows while the code comes. */
export function lazyDialog<P extends { onClose: () => void }>(load: () => Promise<ComponentType<P>>, title?: string): LazyScreen<P> {
  return lazyComponent(load, (props, coming) => createElement(LoadingDialog, { title, onClose: props.onClose, children: coming }));
}

// The first screen's reads and drawing come before any of this: WebKitGTK
// has no idle callback, and a fetch every few hundred milliseconds from the
// start competed with the People screen's own work and kept the page busy
// for seconds after it was drawn.
const FIRST_FETCH_AFTER_MS = 3000;

/** Fetches the code of every lazy dialog, one after another, once the first screen has had its time. */
export function preloadScreens(): () => void {
  let stopped = false;
  const idle = (next: () => void) =>
    typeof requestIdleCallback === "function" ? requestIdleCallback(next, { timeout: 2000 }) : setTimeout(next, 200);
  const fetchFrom = (index: number) => {
    if (stopped || index >= screens.length) return;
    void screens[index]!.preload().then(
      () => idle(() => fetchFrom(index + 1)),
      () => idle(() => fetchFrom(index + 1)),
    );
  };
  const first = setTimeout(() => idle(() => fetchFrom(0)), FIRST_FETCH_AFTER_MS);
  return () => {
    stopped = true;
    clearTimeout(first);
  };
}
