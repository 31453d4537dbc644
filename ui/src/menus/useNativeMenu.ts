// Offers the menu model to the back end as the window's native menu. The
// answer says whether a native menu is in use; after a refusal the model is
// never sent again from this window, and the in-page menu bar stays. One
// offer is out at a time, so a model that changes while the first answer is
// on its way is not sent a second time before that answer.
import { useEffect, useRef, useState } from "react";
import { setNativeMenu, type MenuModel } from "../api/commands";
import { toNativeMenus, type Menu } from "./menuModel";

const SEND_DELAY_MS = 50;

/** True while the back end shows a native menu for this window. */
export function useNativeMenu(menus: readonly Menu[], backendAvailable: boolean): boolean {
  const [inUse, setInUse] = useState(false);
  // Raised by every answer, so that a model changed meanwhile is offered next.
  const [answers, setAnswers] = useState(0);
  const lastText = useRef<string | null>(null);
  const refused = useRef(false);
  const waiting = useRef(false);
  const text = backendAvailable ? JSON.stringify(toNativeMenus(menus)) : null;

  useEffect(() => {
    if (text === null || refused.current || waiting.current || text === lastText.current) return;
    const timer = setTimeout(() => {
      lastText.current = text;
      waiting.current = true;
      const settle = (shown: boolean) => {
        waiting.current = false;
        setInUse(shown);
        setAnswers((count) => count + 1);
      };
      setNativeMenu({ menus: JSON.parse(text) as MenuModel[] }).then(
        (answer) => {
          if (answer !== true) refused.current = true;
          settle(answer === true);
        },
        () => settle(false),
      );
    }, SEND_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, answers]);

  return inUse;
}
