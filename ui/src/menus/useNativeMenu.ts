// Offers the menu model to the back end as the window's native menu. The
// answer says whether a native menu is in use; after a refusal the model is
// never sent again from this window, and the in-page menu bar stays.
import { useEffect, useRef, useState } from "react";
import { invoke } from "../api/bridge";
import { toNativeMenus, type Menu } from "./menuModel";

const SEND_DELAY_MS = 50;

/** True while the back end shows a native menu for this window. */
export function useNativeMenu(menus: readonly Menu[], backendAvailable: boolean): boolean {
  const [inUse, setInUse] = useState(false);
  const lastText = useRef<string | null>(null);
  const refused = useRef(false);
  const text = backendAvailable ? JSON.stringify(toNativeMenus(menus)) : null;

  useEffect(() => {
    if (text === null || refused.current || text === lastText.current) return;
    const timer = setTimeout(() => {
      lastText.current = text;
      invoke("set_native_menu", { menus: JSON.parse(text) as unknown }).then(
        (answer) => {
          const shown = answer === true;
          if (!shown) refused.current = true;
          setInUse(shown);
        },
        () => {},
      );
    }, SEND_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text]);

  return inUse;
}
