// A button with a popup menu of its own. The menu closes on a choice, on a
// press outside it and on Escape; it listens to the document only while
// open.
import { useEffect, useRef, useState, type ReactNode } from "react";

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
  const holder = useRef<HTMLDivElement>(null);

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
        type="button"
        className={className}
        title={title}
        aria-label={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        {label}
      </button>
      {open && (
        <div className={`popup-menu ${align}`} role="menu">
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
