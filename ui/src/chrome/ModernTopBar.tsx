// The modern interface's top bar: the tree menu, the destinations, the
// breadcrumb, the menus, the history buttons, the search button and the
// theme menu. It also owns Ctrl+K (⌘K), which opens the command palette
// while no other dialog is open.
import { Suspense, useEffect, useRef, type ReactNode } from "react";
import { Icon } from "../kit/Icon";
import { lazyDialog } from "../kit/lazyScreen";
import { MenuButton, type MenuButtonItem } from "../kit/MenuButton";
import type { Menu, ShellCommands } from "../menus/menuModel";
import type { Platform } from "../kit/platform";
import { opensPalette } from "../palette/paletteEntries";
import { THEMES } from "../theme/themes";
import { breadcrumbFor, DESTINATIONS, destinationOf, destinationTitle } from "./destinations";
import "./chrome.css";

const CommandPalette = lazyDialog(() => import("./CommandPalette").then((module) => module.CommandPalette), "Command palette");

export interface ModernTopBarProps {
  workspace: string;
  subview: string;
  personName: string | null;
  tree: { name: string; path: string; privatized: boolean } | null;
  /** False while the window's first reading of its tree is on its way: no tree is claimed either way. */
  treeKnown?: boolean;
  themeBase: "light" | "dark";
  theme: string;
  commands: ShellCommands;
  menus: readonly Menu[];
  /** The in-page menu bar, or nothing while a native menu is in use. */
  menuBar: ReactNode;
  platform: Platform;
  paletteOpen: boolean;
  onPaletteOpen: (open: boolean) => void;
  onPerson?: (id: number) => void;
}

export function ModernTopBar(props: ModernTopBarProps) {
  const { commands, platform, tree, onPaletteOpen } = props;
  const apple = platform === "apple";
  const ctrl = apple ? "⌘" : "Ctrl+";
  const disabled = (id: string) => !commands[id] || commands[id]!.disabled;
  const run = (id: string) => commands[id]?.run();
  const item = (id: string, label: string): MenuButtonItem => ({ label, run: () => run(id), disabled: disabled(id) });

  const open = useRef(onPaletteOpen);
  open.current = onPaletteOpen;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!opensPalette(event, document.querySelector("dialog[open]") !== null)) return;
      event.preventDefault();
      open.current(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const unknown = props.treeKnown === false && !tree;
  const treeLabel = unknown ? "" : `${tree?.name || "No tree open"}${tree?.privatized ? " read only" : ""}`;
  const current = destinationOf(props.workspace);
  const crumbs = breadcrumbFor(props.workspace, props.subview, props.personName);
  const themeLabel = THEMES.find((entry) => entry.id === props.theme)?.label ?? "System";

  return (
    <header className="m-topbar">
      <MenuButton
        className="m-topbar__tree"
        label={treeLabel}
        title={tree?.path ?? (unknown ? undefined : "No family tree is open")}
        ariaLabel={unknown ? "Tree menu" : `${treeLabel}, tree menu`}
        items={[
          item("tree-browser", "Tree Browser…"),
          item("new", "New Tree…"),
          item("open", "Open…"),
          "separator",
          item("backup", "Backup…"),
          item("restore", "Restore Backup…"),
          "separator",
          item("close", "Close Tree"),
        ]}
      />
      <nav aria-label="Destinations" className="m-topbar__destinations">
        {DESTINATIONS.map((destination) => (
          <button
            key={destination.id}
            type="button"
            aria-current={current === destination.id ? "page" : undefined}
            disabled={disabled(destination.command)}
            title={destinationTitle(destination, platform)}
            onClick={() => run(destination.command)}
          >
            {destination.label}
          </button>
        ))}
      </nav>
      <div className="m-topbar__compact">
        <MenuButton
          label={DESTINATIONS.find((destination) => destination.id === current)?.label ?? "Go to"}
          title="Destinations"
          ariaLabel={`Go to: ${DESTINATIONS.find((destination) => destination.id === current)?.label ?? "destinations"}`}
          items={DESTINATIONS.map((destination) => ({
            label: destination.label,
            run: () => run(destination.command),
            disabled: disabled(destination.command),
            checked: current === destination.id,
          }))}
        />
      </div>
      {crumbs && (
        <nav aria-label="Breadcrumb" className="m-topbar__crumbs">
          <ol>
            {crumbs.map((crumb, index) => (
              <li key={crumb.label}>
                {index === crumbs.length - 1 ? (
                  <span aria-current="page">{crumb.label}</span>
                ) : (
                  <button type="button" className="link-button" disabled={!crumb.command || disabled(crumb.command)} onClick={() => crumb.command && run(crumb.command)}>
                    {crumb.label}
                  </button>
                )}
              </li>
            ))}
          </ol>
        </nav>
      )}
      <div className="m-topbar__menus">{props.menuBar}</div>
      <div role="group" aria-label="History" className="m-topbar__history">
        <button type="button" aria-label="Back" title={apple ? "Back (⌥⌘←)" : "Back (Ctrl+Alt+←)"} disabled={disabled("back")} onClick={() => run("back")}>
          <Icon name="back" />
        </button>
        <button type="button" aria-label="Forward" title={apple ? "Forward (⌥⌘→)" : "Forward (Ctrl+Alt+→)"} disabled={disabled("forward")} onClick={() => run("forward")}>
          <Icon name="forward" />
        </button>
      </div>
      <button
        type="button"
        className="m-topbar__search"
        title={`Find people, sources and places (${ctrl}F) · Command palette (${ctrl}K)`}
        disabled={disabled("find")}
        onClick={() => run("find")}
      >
        <Icon name="search" />
        <span className="m-topbar__search-text">Find anyone…</span>
        <kbd className="m-topbar__key">{ctrl}F</kbd>
      </button>
      <MenuButton
        className="m-topbar__theme"
        align="right"
        label={<Icon name={props.themeBase === "light" ? "sun" : "moon"} />}
        title={`Theme: ${themeLabel}`}
        ariaLabel={`Theme: ${themeLabel}`}
        items={THEMES.map((entry) => ({ label: entry.label, run: () => run(`theme-${entry.id}`), checked: props.theme === entry.id }))}
      />
      {props.paletteOpen && (
        <Suspense fallback={null}>
          <CommandPalette menus={props.menus} commands={commands} onPerson={tree ? props.onPerson : undefined} onClose={() => onPaletteOpen(false)} />
        </Suspense>
      )}
    </header>
  );
}
