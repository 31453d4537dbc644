// The description, priority and due-date fields that the add form and the
// task editor share.
import type { RefObject } from "react";
import { PrioritySelect } from "../panels/PrioritySelect";

export interface TaskFieldValues {
  text: string;
  priority: number;
  due: string;
}

export interface TaskFieldsProps {
  values: TaskFieldValues;
  onChange: (values: TaskFieldValues) => void;
  descriptionRef?: RefObject<HTMLInputElement | null>;
}

export function TaskFields({ values, onChange, descriptionRef }: TaskFieldsProps) {
  return (
    <>
      <label className="field">
        <span className="field-label">Description</span>
        <input ref={descriptionRef} required value={values.text} onChange={(event) => onChange({ ...values, text: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Priority</span>
        <PrioritySelect value={values.priority} onChange={(priority) => onChange({ ...values, priority })} />
      </label>
      <label className="field">
        <span className="field-label">Due date</span>
        <input type="date" value={values.due} onChange={(event) => onChange({ ...values, due: event.target.value })} />
      </label>
    </>
  );
}
