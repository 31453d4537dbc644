// A button with a popup menu of its own. The menu closes on a choice, on a
// press outside it and on Escape; it listens to the document only while
// open. Opened from the keyboard it takes the focus to its first item; the
// arrows, Home and End move through the items, and Escape or a choice gives
// the focus back to the button, so a dialog the choice opens returns it there.
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";

export type MenuButtonItem =
  | "separator"
  | { label: string; run: () => void; disabled?: boolean; checked?: boolean };

export interface MenuButtonProps {
  label: ReactNode;
  title?: string;
  ariaLabel?: string;
  items: MenuButtonItem[];
  className?: string;
  disabled?: boolean;
  align?: "left" | "right";
  /** Also opens on a right-click. */
  contextMenu?: boolean;
}

export function MenuButton({ label, title, ariaLabel, items, className, disabled, align = "left", contextMenu }: MenuButtonProps) {
  const [open, setOpen] = useState(false);
  const [focusFirst, setFocusFirst] = useState(false);
  const holder = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const enabledItems = () => Array.from(menu.current?.querySelectorAll<HTMLButtonElement>("button:not(:disabled)") ?? []);

  useEffect(() => {
    if (!open || !focusFirst) return;
    setFocusFirst(false);
    enabledItems()[0]?.focus();
  }, [open, focusFirst]);

  const onMenuKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const items = enabledItems();
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const moves: Record<string, number> = { ArrowDown: at + 1, ArrowUp: at < 0 ? -1 : at - 1, Home: 0, End: -1 };
    const to = moves[event.key];
    if (event.key === "Escape") {
      // The menu closes, not the dialog it may sit in.
      event.preventDefault();
      setOpen(false);
      trigger.current?.focus();
    } else if (to !== undefined && items.length > 0) {
      event.preventDefault();
      items[(to + items.length) % items.length]?.focus();
    }
  };

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!holder.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  return (
    <div
      className="menu-button"
      ref={holder}
      onContextMenu={
        contextMenu && !disabled
          ? (event) => {
              event.preventDefault();
              setOpen(true);
            }
          : undefined
      }
    >
      <button
        ref={trigger}
        type="button"
        className={className}
        title={title}
        aria-label={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={(event) => {
          // A click made with Enter or Space counts no presses of a pointer.
          if (!open && event.detail === 0) setFocusFirst(true);
          setOpen((was) => !was);
        }}
        onKeyDown={(event) => {
          if (event.key !== "ArrowDown" || open) return;
          event.preventDefault();
          setFocusFirst(true);
          setOpen(true);
        }}
      >
        {label}
      </button>
      {open && (
        <div ref={menu} className={`popup-menu ${align}`} role="menu" onKeyDown={onMenuKey}>
          {items.map((item, index) =>
            item === "separator" ? (
              <div key={index} className="popup-separator" role="separator" />
            ) : (
              <button
                key={index}
                type="button"
                role={item.checked === undefined ? "menuitem" : "menuitemcheckbox"}
                aria-checked={item.checked}
                disabled={item.disabled}
                onClick={() => {
                  setOpen(false);
                  trigger.current?.focus();
                  item.run();
                }}
              >
                <span className="popup-check">{item.checked ? "✓" : ""}</span>
                {item.label}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}
