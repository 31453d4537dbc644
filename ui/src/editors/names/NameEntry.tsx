// The one-line name of the quick editor and the fact editor panel. Leaving
// the field or Enter saves the typed name split into given name and surname
// (guided by the stored name); an empty or unchanged text puts the stored
// name back, and so does Escape.
import { useEffect, useId, useRef, useState } from "react";
import { useCommandAction } from "../../api/hooks";
import { usePreference } from "../../prefs/hooks";
import { SuggestionList } from "../../kit/SuggestionList";
import { nameSuggestionField, useFieldSuggestions } from "../../kit/useFieldSuggestions";
import { collapseBlanks, nameEntryText, namesWithEntry, preferredNameOf, splitNameEntry } from "../nameEntry";
import type { EditedPerson } from "../person/editedPerson";
import { savePersonIdentity } from "./personSave";

export interface NameEntryProps {
  person: EditedPerson;
  onChanged: () => void;
  disabled?: boolean;
}

export function NameEntry({ person, onChanged, disabled }: NameEntryProps) {
  const stored = nameEntryText(person.names);
  const [text, setText] = useState(stored);
  const action = useCommandAction(onChanged);
  useEffect(() => setText(stored), [stored, person.id]);
  const [suggestNames] = usePreference("general.fastfields.name");
  const listId = useId();
  // Names already in the tree for the word being typed: the surname after a blank, else the given name.
  const typing = nameSuggestionField(text);
  const words = useFieldSuggestions(typing.field, typing.word, suggestNames && text !== stored);

  // The text on its way to the back end: the input loses focus when it is
  // disabled for the save, and that blur must not send the same name again.
  const sending = useRef<string | null>(null);

  const save = (typed: string) => {
    const clean = collapseBlanks(typed);
    if (clean === sending.current) return;
    if (clean === "" || clean === stored) {
      setText(stored);
      return;
    }
    const current = preferredNameOf(person.names);
    const split = splitNameEntry(typed, { given: current?.given ?? null, surname: current?.surname ?? null });
    setText(clean);
    sending.current = clean;
    void action.run(() => savePersonIdentity(person, { names: namesWithEntry(person.names, split) })).finally(() => {
      sending.current = null;
    });
  };

  return (
    <div className="name-entry">
      <input
        type="text"
        aria-label="Name"
        value={text}
        list={listId}
        disabled={disabled || action.busy}
        onChange={(event) => setText(event.target.value)}
        onBlur={(event) => save(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            save(event.currentTarget.value);
          } else if (event.key === "Escape") {
            event.preventDefault();
            setText(stored);
          }
        }}
      />
      <SuggestionList id={listId} values={words.map((word) => typing.head + word)} />
      {action.error && (
        <p className="entry-error" role="alert">
          {action.error}
        </p>
      )}
    </div>
  );
}
