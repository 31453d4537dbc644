// The modern interface's command palette: a modal list that finds people by
// name and runs any menu command by typing words of its menu and label.
// The matching and the keyboard's walk live in the palette module; this
// file holds the dialog, the delayed people search and the focus handling.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { search } from "../api/commands";
import { lifeSpan } from "../kit/dates";
import { useModalDialog } from "../kit/useModalDialog";
import {
  commandEntries,
  entryHint,
  nothingMatches,
  paletteList,
  peopleEntries,
  peopleQuery,
  stepActive,
  PEOPLE_DELAY_MS,
  PEOPLE_LIMIT,
  type FoundPerson,
  type PaletteCommand,
  type PaletteEntry,
  type PaletteMenu,
} from "../palette/paletteEntries";

export interface CommandPaletteProps {
  menus: readonly PaletteMenu[];
  commands: Readonly<Record<string, PaletteCommand | undefined>>;
  /** Present only while a tree is open. */
  onPerson?: (id: number) => void;
  onClose: () => void;
}

function usePeople(query: string, onPerson: ((id: number) => void) | undefined): PaletteEntry[] {
  const [people, setPeople] = useState<PaletteEntry[]>([]);
  const asked = peopleQuery(query, onPerson !== undefined);
  const open = useRef(onPerson);
  open.current = onPerson;
  useEffect(() => {
    setPeople([]);
    if (asked === null) return;
    let current = true;
    const timer = setTimeout(() => {
      search({ query: asked, limit: PEOPLE_LIMIT }).then(
        (answer) => {
          if (!current) return;
          const found = ((answer as { people?: FoundPerson[] } | null)?.people ?? []) as FoundPerson[];
          setPeople(peopleEntries(found, lifeSpan, (id) => open.current?.(id)));
        },
        () => {},
      );
    }, PEOPLE_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [asked]);
  return people;
}

export function CommandPalette({ menus, commands, onPerson, onClose }: CommandPaletteProps) {
  const input = useRef<HTMLInputElement>(null);
  const { dialog, close } = useModalDialog(onClose, input);
  const list = useRef<HTMLUListElement>(null);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);

  const commandList = useMemo(() => commandEntries(menus, commands), [menus, commands]);
  const people = usePeople(query, onPerson);
  const entries = paletteList(people, commandList, query);

  // Before the new list is painted: a key pressed on it then moves from its
  // first row, never back to it once the reset lands late.
  useLayoutEffect(() => setActive(0), [query, people]);

  useEffect(() => {
    list.current?.querySelector<HTMLElement>(`[data-index="${active}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [active]);

  const runEntry = (entry: PaletteEntry | undefined) => {
    if (!entry || entry.disabled) return;
    close();
    setTimeout(entry.run, 0);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const count = entries.length;
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (count === 0) {
      return;
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setActive(stepActive(entries, active, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.ctrlKey && (event.key === "Home" || event.key === "End")) {
      event.preventDefault();
      setActive(event.key === "Home" ? 0 : count - 1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      runEntry(entries[active]);
    }
  };

  const activeId = entries[active] ? `palette-entry-${active}` : undefined;
  return (
    <dialog
      ref={dialog}
      className="dialog m-palette"
      aria-label="Command palette"
      onKeyDown={onKeyDown}
      onClick={(event) => {
        if (event.target === dialog.current) close();
      }}
    >
      <div className="m-palette__search">
        <input
          ref={input}
          role="combobox"
          aria-label="Search commands"
          aria-expanded="true"
          aria-controls="palette-list"
          aria-activedescendant={activeId}
          placeholder="Find a person, a place to go, or a command"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <kbd className="m-palette__key">Esc</kbd>
      </div>
      {entries.length === 0 ? (
        <p className="m-palette__empty">{nothingMatches(query)}</p>
      ) : (
        <ul ref={list} id="palette-list" role="listbox" aria-label="Commands" className="m-palette__list">
          {entries.map((entry, index) => (
            <PaletteRow
              key={entry.key}
              entry={entry}
              index={index}
              heading={index === 0 || entries[index - 1]!.group !== entry.group}
              active={index === active}
              onHover={() => !entry.disabled && setActive(index)}
              onRun={() => runEntry(entry)}
            />
          ))}
        </ul>
      )}
    </dialog>
  );
}

interface PaletteRowProps {
  entry: PaletteEntry;
  index: number;
  heading: boolean;
  active: boolean;
  onHover: () => void;
  onRun: () => void;
}

function PaletteRow({ entry, index, heading, active, onHover, onRun }: PaletteRowProps) {
  return (
    <>
      {heading && (
        <li role="presentation" className="m-palette__group">
          {entry.group}
        </li>
      )}
      <li
        id={`palette-entry-${index}`}
        data-index={index}
        role="option"
        aria-selected={active}
        aria-disabled={entry.disabled || undefined}
        className={active ? "m-palette__entry is-active" : "m-palette__entry"}
        onMouseMove={onHover}
        onClick={onRun}
      >
        <span className="m-palette__label">{entry.label}</span>
        <span className="m-palette__hint">{entryHint(entry)}</span>
      </li>
    </>
  );
}
