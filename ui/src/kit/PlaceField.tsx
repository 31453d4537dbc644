// The place entry field: suggestions from the tree and the built-in
// gazetteer while typing, and a check of the place when the user leaves
// it, after which the tidied place is committed. A failed check never
// blocks the user: the text is then committed as typed. The field is a
// combo box: the arrows move through the suggestions, Enter takes the one
// shown as active and Escape closes the list before anything else.
import { useEffect, useId, useRef, useState } from "react";
import { backendAvailable, invoke } from "../api/bridge";
import { usePreference } from "../prefs/hooks";
import { getPreference } from "../prefs/store";
import type { EntryFieldProps } from "./DateField";
import { useEntryCheck, type CheckOutcome } from "./entryCheck";
import { EntryStatus } from "./EntryStatus";
import { Field } from "./Field";

/** What `place_check` answers. */
interface PlaceCheck {
  normalized: string | null;
  country_code: string | null;
  error: string | null;
}

/** One row of `place_suggestions`. */
export interface PlaceSuggestion {
  name: string;
  source: "tree" | "gazetteer";
  id?: number | null;
  country_code?: string | null;
}

export interface PlaceFieldProps extends EntryFieldProps {
  /** Shows no success hints. */
  quiet?: boolean;
}

const SUGGEST_DELAY_MS = 180;
const BLUR_DELAY_MS = 150;
const TREE_HINT = "Already in this tree";

/** What the field says about the country of a checked place. */
export function countryHint(name: string, countryCode: string | null | undefined): string | undefined {
  if (!countryCode) return undefined;
  const parts = name.split(",").filter((part) => part.trim() !== "");
  return parts.length > 1
    ? `Country recognised (${countryCode}); town and region not verified`
    : `Country recognised (${countryCode})`;
}

export function PlaceField(props: PlaceFieldProps) {
  const { label, hint, value, onChange, onCommit, onCancel, onFocus, quiet } = props;
  const [open, setOpen] = useState(false);
  const [suggestions, setSuggestions] = useState<PlaceSuggestion[]>([]);
  // The suggestion the arrows have come to, -1 for none: the list of another text starts with none.
  const [active, setActive] = useState({ query: "", index: -1 });
  const listId = useId();
  const optionId = (index: number) => `${listId}-${index}`;
  const [checkNames] = usePreference("general.checkPlaceNames");
  const [suggestPlaces] = usePreference("general.fastfields.place");
  const entry = useEntryCheck(value, onChange, onCommit);
  const { status, checking } = entry;
  const blurTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const shown = useRef(value);
  shown.current = value;
  // Enter in a form's place field submits the form once the place is
  // checked and the form has rendered with the checked text.
  const [submitting, setSubmitting] = useState<HTMLFormElement | null>(null);
  useEffect(() => {
    if (!submitting) return;
    setSubmitting(null);
    submitting.requestSubmit();
  }, [submitting]);

  useEffect(() => () => clearTimeout(blurTimer.current), []);

  const query = value.trim();
  const activeIndex = active.query === query && active.index < suggestions.length ? active.index : -1;
  useEffect(() => {
    if (!open || !backendAvailable || query.length < 2 || !suggestPlaces) {
      setSuggestions([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      invoke("place_suggestions", { query }).then(
        (rows) => {
          if (!current) return;
          const all = Array.isArray(rows) ? (rows as PlaceSuggestion[]) : [];
          setSuggestions(checkNames ? all : all.filter((row) => row.source === "tree"));
        },
        () => current && setSuggestions([]),
      );
    }, SUGGEST_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [open, query, suggestPlaces, checkNames]);

  const check = (text: string) =>
    entry.run(text, async (trimmed): Promise<CheckOutcome> => {
      if (!getPreference("general.checkPlaceNames")) return { text: trimmed, status: {} };
      const answer = (await invoke("place_check", { text: trimmed })) as PlaceCheck;
      if (answer.error) return { error: answer.error };
      const committed = answer.normalized ?? trimmed;
      return {
        text: committed,
        status: {
          hint: quiet ? undefined : countryHint(committed, answer.country_code),
          unrecognized: !answer.country_code && getPreference("warnings.unrecognizedPlace"),
        },
      };
    });

  const pick = (suggestion: PlaceSuggestion) => {
    clearTimeout(blurTimer.current);
    entry.stop();
    setOpen(false);
    entry.commit(suggestion.name);
    onChange(suggestion.name);
    entry.setStatus({
      hint: quiet ? undefined : suggestion.source === "tree" ? TREE_HINT : countryHint(suggestion.name, suggestion.country_code),
    });
  };

  const listShown = open && suggestions.length > 0;
  // Down opens a closed list again; in an open one the arrows wrap around.
  const moveActive = (by: 1 | -1) => {
    if (!open) {
      setOpen(true);
      return;
    }
    if (suggestions.length === 0) return;
    const next = activeIndex < 0 ? (by > 0 ? 0 : suggestions.length - 1) : (activeIndex + by + suggestions.length) % suggestions.length;
    setActive({ query, index: next });
    document.getElementById(optionId(next))?.scrollIntoView({ block: "nearest" });
  };

  const cancel = () => {
    setOpen(false);
    entry.stop();
    entry.setStatus({});
    onCancel?.();
  };

  return (
    <div className={checking ? "entry-field place-field checking" : "entry-field place-field"}>
      <Field label={label} hint={hint}>
        <input
          type="text"
          value={value}
          placeholder={props.placeholder ?? "Locality, Region, Country — e.g. Copenhagen, Denmark"}
          aria-label={props.ariaLabel}
          aria-invalid={status.error ? true : undefined}
          role="combobox"
          aria-autocomplete="list"
          aria-expanded={listShown}
          aria-controls={listId}
          aria-activedescendant={listShown && activeIndex >= 0 ? optionId(activeIndex) : undefined}
          required={props.required}
          autoFocus={props.autoFocus}
          disabled={props.disabled}
          onFocus={() => {
            clearTimeout(blurTimer.current);
            setOpen(true);
            onFocus?.();
          }}
          onChange={(event) => {
            entry.stop();
            setOpen(true);
            onChange(event.target.value);
          }}
          onBlur={() => {
            props.onBlur?.();
            clearTimeout(blurTimer.current);
            // Late enough for a click on a suggestion to land first.
            blurTimer.current = setTimeout(() => {
              setOpen(false);
              void check(shown.current);
            }, BLUR_DELAY_MS);
          }}
          onKeyDown={(event) => {
            if ((event.key === "ArrowDown" || event.key === "ArrowUp") && !event.altKey) {
              event.preventDefault();
              moveActive(event.key === "ArrowDown" ? 1 : -1);
            } else if (event.key === "Enter" && listShown && activeIndex >= 0) {
              event.preventDefault();
              pick(suggestions[activeIndex]!);
            } else if (event.key === "Escape" && listShown) {
              // Only the list closes: the dialog or the edit around the field stays.
              event.preventDefault();
              event.stopPropagation();
              setOpen(false);
            } else if (event.key === "Enter" && onCommit) {
              event.preventDefault();
              setOpen(false);
              const form = event.currentTarget.form;
              void check(event.currentTarget.value).then(() => form && setSubmitting(form));
            } else if (event.key === "Escape" && onCancel) {
              event.preventDefault();
              cancel();
            }
          }}
        />
      </Field>
      {listShown && (
        <ul id={listId} className="suggestion-list" role="listbox" aria-label="Place suggestions">
          {suggestions.map((suggestion, index) => (
            <li
              key={`${suggestion.source}:${suggestion.id ?? index}:${suggestion.name}`}
              id={optionId(index)}
              role="option"
              aria-selected={index === activeIndex}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => pick(suggestion)}
            >
              <strong>{suggestion.name}</strong>
              <span className="suggestion-source">
                {suggestion.source === "tree" ? TREE_HINT : "Country gazetteer"}
                {suggestion.country_code ? ` · ${suggestion.country_code}` : ""}
              </span>
            </li>
          ))}
        </ul>
      )}
      <EntryStatus status={status} />
    </div>
  );
}
