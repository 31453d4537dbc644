// The window's key handler and the handling of menu commands that come back
// from the back end. Both stay silent while a dialog is open, and both leave
// undo and redo to a text field that has the focus.
import { useEffect, useRef } from "react";
import { findMenuItem, type Menu, type ShellCommands } from "./menuModel";
import type { Platform } from "../kit/platform";
import { isTextField, matchShortcut } from "../kit/shortcuts";

function dialogOpen(): boolean {
  return document.querySelector("dialog[open]") !== null;
}

/** Runs the shell command of every shortcut pressed in the window. */
export function useShortcuts(commands: ShellCommands, platform: Platform, nativeMenuInUse: boolean): void {
  const current = useRef({ commands, nativeMenuInUse });
  current.current = { commands, nativeMenuInUse };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (dialogOpen()) return;
      const entry = matchShortcut(event, platform, isTextField(document.activeElement));
      if (!entry || current.current.nativeMenuInUse) return;
      event.preventDefault();
      const command = current.current.commands[entry.id];
      if (command && !command.disabled) command.run();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [platform]);
}

/** What a menu command from the back end does in this window. */
export function runMenuCommand(menus: readonly Menu[], id: string): void {
  const inField = isTextField(document.activeElement);
  const fieldHistory = inField && (id === "undo" || id === "redo");
  if (dialogOpen() && !fieldHistory) return;
  if (fieldHistory) {
    document.execCommand(id);
    return;
  }
  const item = findMenuItem(menus, id);
  if (item && !item.disabled) item.run();
}
