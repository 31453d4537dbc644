// Find and Replace: one text replaced across the chosen kinds of text of
// the whole tree. The preview lists every hit, all chosen; the user clears
// the rows to leave alone and replaces the rest as one undoable step.
import { useEffect, useRef, useState } from "react";
import { findReplaceApply, findReplacePreview } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { Field } from "../kit/Field";
import { PreviewRows } from "./PreviewRows";
import { countText } from "./toolTexts";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

const SEARCH_FIELDS = [
  { field: "given", label: "Given names" },
  { field: "surname", label: "Surnames" },
  { field: "place", label: "Places" },
  { field: "description", label: "Fact descriptions" },
  { field: "note", label: "Notes" },
  { field: "source_title", label: "Source titles" },
] as const;

type SearchField = (typeof SEARCH_FIELDS)[number]["field"];

const FIRST_FIELDS: SearchField[] = ["given", "surname", "place", "description", "note"];

interface ReplaceHit {
  field: string;
  id: number;
  field_label: string;
  record: string;
  before: string;
  after: string;
  person_id: number | null;
}

// A type, not an interface: it goes to the bridge as plain JSON.
type FindReplaceRequest = {
  find: string;
  replace: string;
  match_case: boolean;
  whole_word: boolean;
  fields: SearchField[];
};

interface Preview {
  request: FindReplaceRequest;
  hits: ReplaceHit[];
  chosen: boolean[];
}

export function FindReplaceDialog({ revision, onClose, onDone, onPerson }: ToolDialogProps) {
  const [find, setFind] = useState("");
  const [replace, setReplace] = useState("");
  const [matchCase, setMatchCase] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [fields, setFields] = useState<SearchField[]>(FIRST_FIELDS);
  const [preview, setPreview] = useState<Preview | null>(null);
  const requests = useRef(0);
  const action = useCommandAction();

  // Whatever the inputs or the tree now are, an older preview no longer says
  // what a replacement would do; an answer still on its way is dropped too.
  const dropPreview = () => {
    requests.current += 1;
    setPreview(null);
  };
  useEffect(dropPreview, [revision]);

  const changed =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      dropPreview();
      set(value);
    };

  const canSearch = find !== "" && fields.length > 0 && !action.busy;

  const search = async () => {
    const request: FindReplaceRequest = { find, replace, match_case: matchCase, whole_word: wholeWord, fields };
    const number = ++requests.current;
    const hits = (await action.run(() => findReplacePreview({ request }))) as ReplaceHit[] | undefined;
    if (hits === undefined || number !== requests.current) return;
    setPreview({ request, hits, chosen: hits.map(() => true) });
  };

  const apply = async (onlyChosen: boolean) => {
    if (!preview) return;
    const only = onlyChosen
      ? preview.hits.filter((_, index) => preview.chosen[index]).map((hit) => ({ field: hit.field, id: hit.id }))
      : null;
    const changedRecords = await action.run(() => findReplaceApply({ request: preview.request, only }));
    if (changedRecords === undefined) return;
    onDone(
      `Replaced “${preview.request.find}” in ${countText(changedRecords, "record", "records")}. Undo reverses the whole replacement.`,
    );
    onClose();
  };

  const chosenCount = preview ? preview.chosen.filter(Boolean).length : 0;
  const setChosen = (chosen: boolean[]) => preview && setPreview({ ...preview, chosen });

  return (
    <Dialog title="Find and Replace" size="wide" onClose={onClose}>
      <form
        className="tool-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSearch) void search();
        }}
      >
        <div className="tool-row">
          <Field label="Find">
            <input value={find} autoFocus onChange={(event) => changed(setFind)(event.target.value)} />
          </Field>
          <Field label="Replace with">
            <input value={replace} onChange={(event) => changed(setReplace)(event.target.value)} />
          </Field>
        </div>
        <div className="tool-row">
          <label className="tool-check">
            <input type="checkbox" checked={matchCase} onChange={(event) => changed(setMatchCase)(event.target.checked)} />
            Match case
          </label>
          <label className="tool-check">
            <input type="checkbox" checked={wholeWord} onChange={(event) => changed(setWholeWord)(event.target.checked)} />
            Whole words only
          </label>
        </div>
        <fieldset className="tool-fields">
          <legend>Search in</legend>
          {SEARCH_FIELDS.map(({ field, label }) => (
            <label key={field} className="tool-check">
              <input
                type="checkbox"
                checked={fields.includes(field)}
                onChange={(event) =>
                  changed(setFields)(
                    event.target.checked
                      ? SEARCH_FIELDS.map((entry) => entry.field).filter((each) => each === field || fields.includes(each))
                      : fields.filter((each) => each !== field),
                  )
                }
              />
              {label}
            </label>
          ))}
        </fieldset>
        <div className="dialog-actions">
          <button type="submit" disabled={!canSearch}>
            Find
          </button>
        </div>
      </form>
      {preview && (
        <>
          <p className="hint" role="status">
            {preview.hits.length === 0
              ? `No matches for “${preview.request.find}”.`
              : `${countText(preview.hits.length, "match", "matches")} — clear a row to leave it unchanged. Double-click a person's row to go to them.`}
          </p>
          {preview.hits.length > 0 && (
            <PreviewRows
              label="Matches"
              columns="28px 1fr 2fr 2fr 2fr"
              header={[
                <input
                  key="all"
                  type="checkbox"
                  aria-label="Replace all matches"
                  checked={chosenCount === preview.hits.length}
                  onChange={(event) => setChosen(preview.hits.map(() => event.target.checked))}
                />,
                "In",
                "Record",
                "Current",
                "Replacement",
              ]}
              items={preview.hits}
              cells={(hit, index) => {
                return [
                  <input
                    key="chosen"
                    type="checkbox"
                    aria-label={`Replace in ${hit.record}`}
                    checked={preview.chosen[index] ?? false}
                    onChange={(event) => setChosen(preview.chosen.map((chosen, at) => (at === index ? event.target.checked : chosen)))}
                  />,
                  hit.field_label,
                  hit.record,
                  hit.before,
                  hit.after,
                ];
              }}
              onDoubleClick={(hit) => {
                const person = hit.person_id;
                if (person === null || person === undefined) return;
                onPerson(person);
                onClose();
              }}
            />
          )}
        </>
      )}
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" disabled={!preview || chosenCount === 0 || action.busy} onClick={() => void apply(true)}>
          Replace Selected
        </button>
        <button type="button" disabled={!preview || preview.hits.length === 0 || action.busy} onClick={() => void apply(false)}>
          Replace All
        </button>
        <button type="button" onClick={onClose}>
          Cancel
        </button>
      </div>
    </Dialog>
  );
}
