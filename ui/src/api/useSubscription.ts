// Follows one of the back end's events for as long as a component is
// mounted. The subscription is registered asynchronously; a component that
// goes away before that still unsubscribes once the stop function arrives.
import { useEffect, useRef } from "react";
import type { Unsubscribe } from "./bridge";

export function useSubscription<A extends unknown[]>(
  subscribe: (callback: (...args: A) => void) => Promise<Unsubscribe>,
  handler: (...args: A) => void,
): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let gone = false;
    let stop: Unsubscribe | undefined;
    void subscribe((...args) => {
      if (!gone) latest.current(...args);
    }).then((registered) => {
      if (gone) registered();
      else stop = registered;
    });
    return () => {
      gone = true;
      stop?.();
    };
  }, [subscribe]);
}
