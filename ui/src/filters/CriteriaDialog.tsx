// "Filter In" / "Filter Out": one criterion of a person filter. The
// back end checks the criterion before it is handed back, so a criterion the
// evaluation refuses never reaches the condition list.
import { useState } from "react";
import { evaluatePersonFilter } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import {
  allFactSubjects,
  CONDITION_LABELS,
  conditionsFor,
  criterionComplete,
  CRITERIA_TABS,
  factFields,
  FIRST_SUBJECT,
  matchModeApplies,
  needsValue,
  OTHER_SUBJECTS,
  sentCriterion,
  startCriterion,
  tabOf,
  valueChoices,
  VITAL_SUBJECTS,
  withCondition,
  withField,
  withSubject,
  type CriteriaTab,
  type Criterion,
} from "./criteria";

export interface CriteriaDialogProps {
  include: boolean;
  initial?: Criterion | null;
  onCancel: () => void;
  onOk: (criterion: Criterion) => void;
}

export function CriteriaDialog({ include, initial, onCancel, onOk }: CriteriaDialogProps) {
  const [criterion, setCriterion] = useState<Criterion>(initial ?? startCriterion("name"));
  const [tab, setTab] = useState<CriteriaTab>(initial ? tabOf(initial.subject) : "vital");
  const types = useCommandQuery<{ tag: string; name: string }[]>("list_fact_types", {}, 0, tab === "all");
  const action = useCommandAction();
  const subjects = tab === "vital" ? VITAL_SUBJECTS : tab === "other" ? OTHER_SUBJECTS : allFactSubjects(types.data ?? []);
  const fields = factFields(criterion.subject, tab);
  const choices = valueChoices(criterion.subject);
  const valueNeeded = needsValue(criterion.condition);

  const ok = async () => {
    const sent = sentCriterion(criterion);
    const checked = await action.run(() => evaluatePersonFilter({ conditions: [{ kind: "criteria", include, criterion: sent }] }));
    if (checked !== undefined) onOk(sent);
  };

  return (
    <Dialog title={include ? "Filter In" : "Filter Out"} onClose={onCancel}>
      <ErrorBanner error={action.error ?? types.error} onDismiss={action.clearError} />
      <p>Filter Individuals By:</p>
      <div className="criteria-tabs" role="tablist">
        {CRITERIA_TABS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={entry.id === tab}
            onClick={() => {
              setTab(entry.id);
              setCriterion(startCriterion(FIRST_SUBJECT[entry.id], criterion));
            }}
          >
            {entry.label}
          </button>
        ))}
      </div>
      <div className="criteria-grid">
        <label htmlFor="criteria-subject">Search Where:</label>
        <span>
          <select id="criteria-subject" value={criterion.subject} onChange={(event) => setCriterion(withSubject(criterion, event.target.value))}>
            {subjects.map((subject) => (
              <option key={subject.value} value={subject.value}>
                {subject.label}
              </option>
            ))}
          </select>{" "}
          {fields.length > 0 && (
            <select aria-label="Fact field" value={criterion.field ?? "date"} onChange={(event) => setCriterion(withField(criterion, event.target.value))}>
              {fields.map((field) => (
                <option key={field.value} value={field.value}>
                  {field.label}
                </option>
              ))}
            </select>
          )}
        </span>
        <label htmlFor="criteria-condition">Conditions:</label>
        <select id="criteria-condition" value={criterion.condition} onChange={(event) => setCriterion(withCondition(criterion, event.target.value))}>
          {conditionsFor(criterion.subject, criterion.field).map((condition) => (
            <option key={condition} value={condition}>
              {CONDITION_LABELS[condition]}
            </option>
          ))}
        </select>
        <label htmlFor="criteria-value">Value:</label>
        {choices ? (
          <select id="criteria-value" disabled={!valueNeeded} value={criterion.value} onChange={(event) => setCriterion({ ...criterion, value: event.target.value })}>
            {choices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        ) : (
          <input id="criteria-value" disabled={!valueNeeded} value={criterion.value} onChange={(event) => setCriterion({ ...criterion, value: event.target.value })} />
        )}
        <span />
        <span role="radiogroup" aria-label="Match">
          <label>
            <input
              type="radio"
              disabled={!matchModeApplies(criterion.condition)}
              checked={criterion.matchAll}
              onChange={() => setCriterion({ ...criterion, matchAll: true })}
            />{" "}
            Match All Values
          </label>{" "}
          <label>
            <input
              type="radio"
              disabled={!matchModeApplies(criterion.condition)}
              checked={!criterion.matchAll}
              onChange={() => setCriterion({ ...criterion, matchAll: false })}
            />{" "}
            Match Any Value
          </label>
        </span>
        <span>Include:</span>
        <label>
          <input
            type="checkbox"
            disabled={tab === "other"}
            checked={criterion.alternate}
            onChange={(event) => setCriterion({ ...criterion, alternate: event.target.checked })}
          />{" "}
          Alternate Facts
        </label>
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={!criterionComplete(criterion) || action.busy} onClick={() => void ok()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
