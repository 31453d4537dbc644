// The classic layout's "Source Citation Information": the chosen citation's
// source, repository, detail, text, web address and reference note, saved
// as the user leaves each field, under the same rules as the modern page.
// With no citation chosen every input is shown disabled.
import { useId } from "react";
import { IncludeBox } from "./CitationFields";
import { repositoryLine, useCitationFieldEdits, type CitationFieldOptions, type FieldsCitation } from "./citationFieldEdits";

export interface ClassicCitationInfoProps extends Omit<CitationFieldOptions, "citation"> {
  citation: FieldsCitation | null;
  onNewSource: () => void;
  onEditSource: () => void;
}

const NO_CITATION: FieldsCitation = { id: 0, master_source_id: null };

export function ClassicCitationInfo(props: ClassicCitationInfoProps) {
  const { citation, repository } = props;
  const id = useId();
  const off = citation === null;
  const fields = useCitationFieldEdits({ ...props, citation: citation ?? NO_CITATION });
  const { typed } = fields;
  return (
    <section className="pane sources-classic-pane sources-classic-info" aria-labelledby={`${id}-h`}>
      <header className="pane-head">
        <h3 id={`${id}-h`}>Source Citation Information</h3>
      </header>
      <div className="sources-classic-form">
        <label htmlFor={`${id}-source`}>
          Source Title:{citation?.template_id && <span className="sources-classic-tag">Template source</span>}
        </label>
        <div className="sources-fields__row">
          <select id={`${id}-source`} disabled={off} value={citation?.master_source_id ?? ""} onChange={(event) => fields.chooseSource(Number(event.target.value))}>
            {citation?.master_source_id == null && <option value="" />}
            {fields.choices.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.title}
              </option>
            ))}
          </select>
          <button type="button" title="Add a new source" aria-label="Add a new source" disabled={off} onClick={props.onNewSource}>
            +
          </button>
          <button type="button" title="Edit this source" aria-label="Edit this source" disabled={off || !fields.source} onClick={props.onEditSource}>
            ✎
          </button>
        </div>
        <label htmlFor={`${id}-repository`}>Repository:</label>
        <input id={`${id}-repository`} type="text" readOnly disabled={off} value={off ? "" : repositoryLine(repository, "No repository is specified for this source")} />
        <label htmlFor={`${id}-page`}>Citation Detail:</label>
        <textarea id={`${id}-page`} rows={2} disabled={off} value={typed.page} onChange={(event) => fields.setPage(event.target.value)} onBlur={fields.leaveCore} />
        <label htmlFor={`${id}-text`}>Citation Text:</label>
        <textarea id={`${id}-text`} rows={3} disabled={off} value={typed.text} onChange={(event) => fields.setText(event.target.value)} onBlur={fields.leaveCore} />
        <IncludeBox label="Include in ref. note" checked={typed.includeText} disabled={off} onChange={fields.includeText} />
        <label htmlFor={`${id}-web`}>Web address:</label>
        <input
          id={`${id}-web`}
          type="url"
          disabled={off}
          value={typed.web}
          onChange={(event) => fields.setWeb(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
          onBlur={fields.leaveWeb}
        />
        <IncludeBox label="Include in ref. note" checked={typed.includeWeb} disabled={off} onChange={fields.includeWeb} />
        <div className="sources-fields__row">
          <label htmlFor={`${id}-note`}>Reference Note:</label>
          <button type="button" title="Discard manual edits and regenerate the reference note" disabled={off || !fields.ownWording} onClick={fields.resetWording}>
            Reset
          </button>
        </div>
        <textarea id={`${id}-note`} rows={4} disabled={off} value={off ? "" : fields.wording} onChange={(event) => fields.setWording(event.target.value)} onBlur={fields.leaveWording} />
      </div>
    </section>
  );
}
