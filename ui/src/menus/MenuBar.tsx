// The window's in-page menu bar, drawn from the menu model. It works with the
// mouse and fully with the keyboard, and gives the focus back to where it
// was once an item has run, so typing continues in the field the user left.
// F10, or Alt pressed and let go alone, takes the keyboard to the bar and,
// pressed again (or Escape on a menu button), back to where it was. Alt and
// the first letter of a menu's name opens that menu, as in any desktop
// program.
import { useEffect, useEffectEvent, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import type { Menu, MenuEntry, MenuItem } from "./menuModel";
import "./menus.css";

export interface MenuBarProps {
  menus: readonly Menu[];
  /** Content at the right end of the bar. */
  actions?: ReactNode;
}

// The enabled items of one drop, submenu entries counted but not the items
// inside a submenu.
function enabledItems(drop: Element): HTMLButtonElement[] {
  return Array.from(
    drop.querySelectorAll<HTMLButtonElement>(":scope > .menu-item, :scope > .menu-sub-root > .menu-item"),
  ).filter((button) => !button.disabled);
}

function wrap(index: number, length: number): number {
  return (index + length) % length;
}

// The keyboard's moves in the bar show where the focus is, in every
// engine: WebKit shows no focus ring for a focus a script gives unless asked.
const SHOWN_FOCUS = { focusVisible: true } as FocusOptions;

/** The letter that opens a menu with Alt: the first of its name. */
function mnemonicOf(label: string): string {
  return label.charAt(0).toUpperCase();
}

/**
 * The letter of an Alt+letter press, by the key's name and failing that by
 * the physical key, so the menus open on any keyboard layout; null for any
 * other press.
 */
function pressedMnemonic(event: globalThis.KeyboardEvent): string | null {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.repeat) return null;
  if (/^[a-z]$/i.test(event.key)) return event.key.toUpperCase();
  const physical = /^Key([A-Z])$/.exec(event.code);
  return physical ? physical[1]! : null;
}

export function MenuBar({ menus, actions }: MenuBarProps) {
  const [openIndex, setOpenIndex] = useState<number | null>(null);
  const [openSub, setOpenSub] = useState<string | null>(null);
  const [focusFirst, setFocusFirst] = useState(false);
  const barRef = useRef<HTMLDivElement>(null);
  const buttonRefs = useRef<(HTMLButtonElement | null)[]>([]);
  const dropRef = useRef<HTMLDivElement>(null);
  const pressedFocus = useRef<Element | null>(null);
  const returnTarget = useRef<Element | null>(null);
  // Where the focus was when the keyboard came to the bar.
  const keyboardReturn = useRef<Element | null>(null);

  const outsideBar = (element: Element | null): element is Element =>
    element !== null && element !== document.body && !barRef.current?.contains(element);

  const open = (index: number, focusFirstItem: boolean) => {
    if (openIndex === null) {
      const active = document.activeElement;
      returnTarget.current =
        pressedFocus.current ?? keyboardReturn.current ?? (outsideBar(active) ? active : buttonRefs.current[index] ?? null);
    }
    pressedFocus.current = null;
    setOpenIndex(index);
    setOpenSub(null);
    setFocusFirst(focusFirstItem);
  };

  const close = () => {
    setOpenIndex(null);
    setOpenSub(null);
  };

  const runItem = (item: MenuItem) => {
    const target = returnTarget.current;
    keyboardReturn.current = null;
    const button = openIndex === null ? null : buttonRefs.current[openIndex];
    if (target instanceof HTMLElement && target.isConnected) target.focus();
    else button?.focus();
    close();
    if (!item.disabled) item.run();
  };

  // Alt+letter opens the menu of that letter with the focus on its first
  // item, unless a dialog holds the page.
  const openByMnemonic = useEffectEvent((event: globalThis.KeyboardEvent) => {
    const letter = pressedMnemonic(event);
    const index = letter === null ? -1 : menus.findIndex((menu) => mnemonicOf(menu.label) === letter);
    if (index < 0 || document.querySelector("dialog[open]")) return;
    event.preventDefault();
    const active = document.activeElement;
    if (openIndex === null) keyboardReturn.current = outsideBar(active) ? active : null;
    open(index, true);
  });

  useEffect(() => {
    if (!focusFirst || openIndex === null || !dropRef.current) return;
    // A drop without an enabled item keeps the focus on its own button.
    const first = enabledItems(dropRef.current)[0] ?? buttonRefs.current[openIndex];
    first?.focus(SHOWN_FOCUS);
    setFocusFirst(false);
  }, [focusFirst, openIndex]);

  // The keys that take the keyboard to the bar and back, page-wide.
  useEffect(() => {
    let altAlone = false;
    const toggle = () => {
      const active = document.activeElement;
      if (barRef.current?.contains(active)) {
        const back = keyboardReturn.current;
        keyboardReturn.current = null;
        close();
        if (back instanceof HTMLElement && back.isConnected) back.focus();
        else if (active instanceof HTMLElement) active.blur();
      } else {
        keyboardReturn.current = outsideBar(active) ? active : null;
        buttonRefs.current[0]?.focus(SHOWN_FOCUS);
      }
    };
    const onDown = (event: globalThis.KeyboardEvent) => {
      altAlone = event.key === "Alt" && !event.repeat && !event.ctrlKey && !event.shiftKey && !event.metaKey;
      openByMnemonic(event);
      if (event.key === "F10" && !event.altKey && !event.ctrlKey && !event.shiftKey && !event.metaKey) {
        event.preventDefault();
        toggle();
      }
    };
    const onUp = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Alt" || !altAlone) return;
      altAlone = false;
      event.preventDefault();
      toggle();
    };
    const onPress = () => {
      altAlone = false;
    };
    document.addEventListener("keydown", onDown);
    document.addEventListener("keyup", onUp);
    document.addEventListener("mousedown", onPress);
    return () => {
      document.removeEventListener("keydown", onDown);
      document.removeEventListener("keyup", onUp);
      document.removeEventListener("mousedown", onPress);
    };
  }, []);

  // The page-wide listeners live only while a menu is open.
  useEffect(() => {
    if (openIndex === null) return;
    const onPress = (event: MouseEvent) => {
      if (!barRef.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [openIndex]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    const buttonIndex = buttonRefs.current.indexOf(target as HTMLButtonElement);
    if (event.key === "Escape" && openIndex !== null) {
      buttonRefs.current[openIndex]?.focus(SHOWN_FOCUS);
      return;
    }
    const back = keyboardReturn.current;
    if (event.key === "Escape" && buttonIndex >= 0 && back instanceof HTMLElement && back.isConnected) {
      keyboardReturn.current = null;
      back.focus();
      return;
    }
    if (buttonIndex >= 0) {
      if (event.key === "ArrowDown") {
        event.preventDefault();
        if (openIndex === buttonIndex && dropRef.current) enabledItems(dropRef.current)[0]?.focus(SHOWN_FOCUS);
        else open(buttonIndex, true);
      } else if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
        event.preventDefault();
        const next = wrap(buttonIndex + (event.key === "ArrowRight" ? 1 : -1), menus.length);
        buttonRefs.current[next]?.focus(SHOWN_FOCUS);
        if (openIndex !== null) open(next, false);
      }
      return;
    }
    const drop = target.closest("[role='menu']");
    if (!drop || openIndex === null) return;
    const items = enabledItems(drop);
    const at = items.indexOf(target as HTMLButtonElement);
    const move = (index: number) => {
      event.preventDefault();
      items[index]?.focus(SHOWN_FOCUS);
    };
    if (event.key === "ArrowDown" && items.length) move(at < 0 ? 0 : wrap(at + 1, items.length));
    else if (event.key === "ArrowUp" && items.length) move(at < 0 ? items.length - 1 : wrap(at - 1, items.length));
    else if (event.key === "Home" && items.length) move(0);
    else if (event.key === "End" && items.length) move(items.length - 1);
    else if ((event.key === "ArrowRight" || event.key === "ArrowLeft") && !drop.classList.contains("menu-sub")) {
      event.preventDefault();
      open(wrap(openIndex + (event.key === "ArrowRight" ? 1 : -1), menus.length), true);
    }
  };

  const renderEntry = (entry: MenuEntry, index: number, inSubmenu: boolean): ReactNode => {
    if (entry === "separator") return <div key={`sep-${index}`} className="menu-sep" role="separator" />;
    if (entry.submenu && !inSubmenu) {
      const subOpen = openSub === entry.id;
      return (
        <div
          key={entry.id}
          className="menu-sub-root"
          onMouseEnter={() => !entry.disabled && setOpenSub(entry.id)}
          onMouseLeave={() => setOpenSub((current) => (current === entry.id ? null : current))}
        >
          <button
            type="button"
            className="menu-item"
            role="menuitem"
            aria-haspopup="menu"
            aria-expanded={subOpen}
            disabled={entry.disabled}
            onClick={() => setOpenSub(subOpen ? null : entry.id)}
          >
            <span className="menu-check" aria-hidden="true" />
            <span className="menu-label">{entry.label}</span>
            <span className="menu-arrow" aria-hidden="true">▸</span>
          </button>
          {subOpen && (
            <div className="menu-drop menu-sub" role="menu" aria-label={entry.label}>
              {entry.submenu.map((inner, innerIndex) => renderEntry(inner, innerIndex, true))}
            </div>
          )}
        </div>
      );
    }
    const isCheck = entry.checked !== undefined;
    return (
      <button
        key={entry.id}
        type="button"
        className="menu-item"
        role={isCheck ? "menuitemcheckbox" : "menuitem"}
        aria-checked={isCheck ? entry.checked : undefined}
        disabled={entry.disabled}
        onMouseEnter={() => !inSubmenu && setOpenSub(null)}
        onClick={() => runItem(entry)}
      >
        <span className="menu-check" aria-hidden="true">{entry.checked ? "✓" : ""}</span>
        <span className="menu-label">{entry.label}</span>
        {entry.note && <span className="menu-note">{entry.note}</span>}
        {entry.shortcut && <span className="menu-shortcut">{entry.shortcut}</span>}
      </button>
    );
  };

  return (
    <div ref={barRef} className="menu-bar" role="menubar" aria-label="Application menus" onKeyDown={onKeyDown}>
      {menus.map((menu, index) => (
        <div key={menu.label} className="menu-root">
          <button
            ref={(element) => {
              buttonRefs.current[index] = element;
            }}
            type="button"
            className="menu-button"
            role="menuitem"
            aria-haspopup="menu"
            aria-expanded={openIndex === index}
            aria-keyshortcuts={`Alt+${mnemonicOf(menu.label)}`}
            onMouseDown={() => {
              if (openIndex === null) {
                const active = document.activeElement;
                pressedFocus.current = outsideBar(active) ? active : null;
              }
            }}
            onMouseEnter={() => openIndex !== null && openIndex !== index && open(index, false)}
            onClick={() => (openIndex === index ? close() : open(index, false))}
          >
            {menu.label}
          </button>
          {openIndex === index && (
            <div ref={dropRef} className="menu-drop" role="menu" aria-label={menu.label}>
              {menu.items.map((entry, entryIndex) => renderEntry(entry, entryIndex, false))}
            </div>
          )}
        </div>
      ))}
      <div className="menu-bar-end">{actions ?? <span className="menu-bar-note">Quorvel · local tree</span>}</div>
    </div>
  );
}
