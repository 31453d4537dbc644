// The chosen citation's own fields, edited in place on the modern Sources
// page: its source, what was consulted, the citation text, the web address
// and the reference note's wording. Each field is saved as the user leaves
// it, as one step Ctrl+Z undoes.
import { useId } from "react";
import { repositoryLine, useCitationFieldEdits, type CitationFieldOptions } from "./citationFieldEdits";

export interface CitationFieldsProps extends CitationFieldOptions {
  /** Whether the fields are shown; the choice is kept while moving between citations. */
  open: boolean;
  onToggle: () => void;
  onNewSource: () => void;
  onEditSource: () => void;
}

export function CitationFields(props: CitationFieldsProps) {
  const { citation, open, onToggle, repository, onNewSource, onEditSource } = props;
  const id = useId();
  const fields = useCitationFieldEdits(props);
  const { typed } = fields;

  return (
    <section className="sources-fields" aria-labelledby={`${id}-h`}>
      <h3 id={`${id}-h`}>
        <button type="button" className="link" aria-expanded={open} onClick={onToggle}>
          Citation fields
        </button>
      </h3>
      {open && (
        <div className="sources-fields__body">
          <p className="hint">Changes are saved when you leave a field. Edit opens every field, including the template.</p>
          <label htmlFor={`${id}-source`}>{citation.template_id ? "Source · template source" : "Source"}</label>
          <div className="sources-fields__row">
            <select id={`${id}-source`} value={citation.master_source_id ?? ""} onChange={(event) => fields.chooseSource(Number(event.target.value))}>
              {fields.choices.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.title}
                </option>
              ))}
            </select>
            <button type="button" onClick={onNewSource}>
              New source…
            </button>
            <button type="button" disabled={!fields.source} onClick={onEditSource}>
              Edit source…
            </button>
          </div>
          <span className="sources-fields__label">Repository</span>
          <p className="sources-fields__readonly">{repositoryLine(repository)}</p>
          <label htmlFor={`${id}-page`}>Citation detail</label>
          <textarea id={`${id}-page`} rows={2} value={typed.page} onChange={(event) => fields.setPage(event.target.value)} onBlur={fields.leaveCore} />
          <label htmlFor={`${id}-text`}>Citation text</label>
          <textarea id={`${id}-text`} rows={3} value={typed.text} onChange={(event) => fields.setText(event.target.value)} onBlur={fields.leaveCore} />
          <IncludeBox label="Include in reference note" checked={typed.includeText} onChange={fields.includeText} />
          <label htmlFor={`${id}-web`}>Web address</label>
          <input
            id={`${id}-web`}
            type="url"
            value={typed.web}
            onChange={(event) => fields.setWeb(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
            onBlur={fields.leaveWeb}
          />
          <IncludeBox label="Include in reference note" checked={typed.includeWeb} onChange={fields.includeWeb} />
          <div className="sources-fields__row">
            <label htmlFor={`${id}-note`}>Reference note wording</label>
            <button type="button" title="Discard manual edits and regenerate the reference note" disabled={!fields.ownWording} onClick={fields.resetWording}>
              Reset
            </button>
          </div>
          <textarea id={`${id}-note`} rows={3} value={fields.wording} onChange={(event) => fields.setWording(event.target.value)} onBlur={fields.leaveWording} />
          <p className="hint">Edit to override the generated wording; Reset restores it.</p>
        </div>
      )}
    </section>
  );
}

/** A citation's "include in the reference note" box. */
export function IncludeBox({ label, checked, disabled, onChange }: { label: string; checked: boolean; disabled?: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check">
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}
