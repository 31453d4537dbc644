// A table cell edited in place: leaving it hands the text over, and the
// stored text comes back when the caller refuses it or its save fails;
// Enter leaves it; Escape puts the stored text back and leaves it.
import { useEffect, useState } from "react";

export interface EditableCellProps {
  value: string;
  label: string;
  /** Answers whether the text was kept. */
  onCommit: (text: string) => Promise<boolean>;
}

export function EditableCell({ value, label, onCommit }: EditableCellProps) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  return (
    <input
      className="editable-cell"
      aria-label={label}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => {
        if (text === value) return;
        void onCommit(text).then((kept) => {
          if (!kept) setText(value);
        });
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") {
          setText(value);
          // The reset lands before the field is left, so nothing is committed.
          const field = event.currentTarget;
          setTimeout(() => field.blur(), 0);
        }
      }}
    />
  );
}
