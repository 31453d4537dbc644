// Spell Check: the chosen kinds of tree text scanned by the system spell
// checker, then each suspected misspelling changed, ignored for this dialog
// or learned into the user's dictionary. Each change is its own undoable
// step, made by the back end.
import { useEffect, useMemo, useRef, useState } from "react";
import { spellCheckChange, spellCheckScan, spellLearn, spellSuggestions } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import {
  SPELL_AREAS,
  afterChange,
  correctionsMessage,
  droppingWord,
  initialReplacement,
  languageName,
  withoutIgnored,
  type Misspelling,
} from "../notes/spellQueue";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

interface SpellingStatus {
  available: boolean;
  languages: string[];
  current?: string | null;
}

/** How much of the text shows on each side of the word. */
const CONTEXT_CHARACTERS = 60;

function languageNames(): { of: (code: string) => string | undefined } | null {
  try {
    return new Intl.DisplayNames([navigator.language], { type: "language" });
  } catch {
    return null;
  }
}

function MisspellingInContext({ entry }: { entry: Misspelling }) {
  const from = Math.max(0, entry.start - CONTEXT_CHARACTERS);
  const to = Math.min(entry.text.length, entry.end + CONTEXT_CHARACTERS);
  return (
    <div className="spell-context" role="group" aria-label="Suspected misspelling in context">
      {from > 0 && "…"}
      {entry.text.slice(from, entry.start)}
      <mark>{entry.text.slice(entry.start, entry.end)}</mark>
      {entry.text.slice(entry.end, to)}
      {to < entry.text.length && "…"}
    </div>
  );
}

export function SpellCheckDialog({ onClose, onDone }: ToolDialogProps) {
  const status = useCommandQuery<SpellingStatus>("spell_languages");
  const action = useCommandAction();
  const [areas, setAreas] = useState<Set<string>>(() => new Set(SPELL_AREAS.map((area) => area.value)));
  const [chosenLanguage, setChosenLanguage] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const [queue, setQueue] = useState<Misspelling[]>([]);
  const [suggestions, setSuggestions] = useState<string[]>([]);
  const [replacement, setReplacement] = useState("");
  const [corrections, setCorrections] = useState(0);
  const ignored = useRef(new Set<string>());
  const names = useMemo(languageNames, []);

  const available = status.data?.available === true;
  const language = chosenLanguage ?? status.data?.current ?? null;
  const current = checking ? queue[0] : undefined;

  // The suggestions follow the word on show; a failure leaves the list empty.
  // The first suggestion is offered only while the field still holds the
  // word itself, so an answer that comes late does not overwrite typing.
  useEffect(() => {
    if (current === undefined) return;
    let live = true;
    setSuggestions([]);
    setReplacement(current.word);
    spellSuggestions({ text: current.text, start: current.start, end: current.end, language }).then(
      (answer) => {
        if (!live) return;
        const found = Array.isArray(answer) ? (answer as string[]) : [];
        setSuggestions(found);
        setReplacement((typed) => (typed === current.word ? initialReplacement(current.word, found) : typed));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [current, language]);

  const scan = async (inLanguage: string | null) => {
    const chosen = SPELL_AREAS.filter((area) => areas.has(area.value)).map((area) => area.value);
    const found = await action.run(() => spellCheckScan({ areas: chosen, language: inLanguage }));
    if (found === undefined) return;
    setQueue(withoutIgnored(found as Misspelling[], ignored.current));
    setChecking(true);
  };

  const finish = () => {
    if (corrections > 0) onDone(correctionsMessage(corrections));
    onClose();
  };

  const ignore = (entry: Misspelling) => {
    ignored.current.add(entry.word);
    setQueue((rest) => droppingWord(rest, entry.word));
  };

  const learn = async (entry: Misspelling) => {
    const learned = await action.run(() => spellLearn({ word: entry.word, language }));
    if (learned === undefined) return;
    setQueue((rest) => droppingWord(rest, entry.word));
  };

  const findNext = () => setQueue((rest) => rest.slice(1));

  const change = async (entry: Misspelling, to: string) => {
    if (to === entry.word) {
      findNext();
      return;
    }
    const changed = await action.run(() =>
      spellCheckChange({ field: entry.field, id: entry.id, start: entry.start, end: entry.end, word: entry.word, replacement: to }),
    );
    if (changed === undefined) return;
    setCorrections((count) => count + 1);
    setQueue((rest) => afterChange(rest, changed, to));
  };

  const chooseLanguage = (tag: string) => {
    setChosenLanguage(tag);
    if (checking) void scan(tag);
  };

  const languageField = status.data && status.data.languages.length > 0 && (
    <label className="field">
      <span>Dictionary language</span>
      <select value={language ?? ""} disabled={action.busy} onChange={(event) => chooseLanguage(event.target.value)}>
        {status.data.languages.map((tag) => (
          <option key={tag} value={tag}>
            {languageName(tag, names)}
          </option>
        ))}
      </select>
    </label>
  );

  if (!checking)
    return (
      <Dialog title="Spell Check" size="small" onClose={finish}>
        <fieldset className="tool-fields tool-scheme">
          <legend>Check for spelling errors in:</legend>
          {SPELL_AREAS.map(({ value, label }) => (
            <label key={value} className="tool-check">
              <input
                type="checkbox"
                checked={areas.has(value)}
                onChange={() =>
                  setAreas((chosen) => {
                    const next = new Set(chosen);
                    if (!next.delete(value)) next.add(value);
                    return next;
                  })
                }
              />
              {label}
            </label>
          ))}
        </fieldset>
        {languageField}
        {status.data && !available && (
          <p className="hint" role="status">
            Global Spell Check uses the system spell checker (Hunspell), and no Hunspell dictionary was found on this computer.
          </p>
        )}
        <ErrorBanner error={action.error ?? status.error} onDismiss={action.clearError} />
        <div className="dialog-actions">
          <button type="button" onClick={finish}>
            Close
          </button>
          <button type="button" disabled={areas.size === 0 || action.busy || !available} onClick={() => void scan(language)}>
            Begin Checking…
          </button>
        </div>
      </Dialog>
    );

  if (current === undefined && !action.busy)
    return (
      <Dialog title="Spell Check" size="small" onClose={finish}>
        <div role="alertdialog" aria-label="Spell check complete.">
          <p>Spell check complete.</p>
          <div className="dialog-actions">
            <button type="button" autoFocus onClick={finish}>
              OK
            </button>
          </div>
        </div>
      </Dialog>
    );

  return (
    <Dialog title="Spell Check" onClose={finish}>
      <p className="spell-found-in" role="status">
        {action.busy || current === undefined ? "Checking…" : current.found_in}
      </p>
      {current && <MisspellingInContext entry={current} />}
      <form
        className="spell-change"
        onSubmit={(event) => {
          event.preventDefault();
          if (current && !action.busy) void change(current, replacement);
        }}
      >
        <label className="field">
          <span>Replace with</span>
          <input value={replacement} disabled={current === undefined} onChange={(event) => setReplacement(event.target.value)} />
        </label>
        <select
          className="spell-suggestions"
          aria-label="Suggestions"
          size={6}
          value={suggestions.includes(replacement) ? replacement : ""}
          onChange={(event) => setReplacement(event.target.value)}
        >
          {suggestions.map((suggestion) => (
            <option
              key={suggestion}
              value={suggestion}
              onDoubleClick={() => {
                if (current && !action.busy) void change(current, suggestion);
              }}
            >
              {suggestion}
            </option>
          ))}
        </select>
      </form>
      {languageField}
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="dialog-actions spell-actions">
        <button type="button" disabled={!current || action.busy} onClick={() => current && ignore(current)}>
          Ignore
        </button>
        <button type="button" disabled={!current || action.busy} onClick={() => current && void learn(current)}>
          Learn
        </button>
        <button type="button" disabled={!current || action.busy} onClick={findNext}>
          Find Next
        </button>
        <button type="button" disabled={!current || action.busy} onClick={() => current && void change(current, replacement)}>
          Change
        </button>
        <button type="button" disabled={action.busy} onClick={() => setChecking(false)}>
          Back
        </button>
        <button type="button" onClick={finish}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
