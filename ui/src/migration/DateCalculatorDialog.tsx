// The Date Calculator: the time between two dates, a birth date from an age
// at an event, or the date a person reached an age. The back end reckons;
// the dialog reads the fields and writes the answer out.
import { useState, type FormEvent } from "react";
import { toolsDateDifference, toolsDateFromAge } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import { formatDate, monthFirstInput } from "../kit/dates";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { Field } from "../kit/Field";
import { differenceBounds, differenceLine, type DateDifference, type DateFromAge } from "./calculatorTexts";
import "./migration.css";

type Mode = "difference" | "birth" | "event";

const MODES: readonly [Mode, string][] = [
  ["difference", "Time between two dates"],
  ["birth", "Birth date from age at an event"],
  ["event", "Date a person reached an age"],
];

const FIRST_LABEL: Record<Mode, string> = { difference: "First date", birth: "Event date", event: "Birth date" };

const LAST_MONTH = 11;

type Answer = { mode: "difference"; value: DateDifference } | { mode: "age"; value: DateFromAge };

// A blank number field is no number; a typed one is a whole number of at least 0.
const numberOrNull = (text: string) => (text.trim() === "" ? null : Math.max(0, Math.trunc(Number(text))));

function DifferenceResult({ answer }: { answer: DateDifference }) {
  const bounds = differenceBounds(answer);
  return (
    <div className="calculator-result" role="status">
      <p>
        <strong>{answer.text}</strong>
      </p>
      <p>{differenceLine(formatDate(answer.from), formatDate(answer.to), answer.reversed)}</p>
      {bounds && <p>{bounds}</p>}
    </div>
  );
}

function AgeResult({ answer }: { answer: DateFromAge }) {
  return (
    <div className="calculator-result" role="status">
      <p>
        <strong>{formatDate(answer.exact ? answer.range : answer.estimate)}</strong>
      </p>
      {!answer.exact && <p>Range: {formatDate(answer.range)}</p>}
    </div>
  );
}

export function DateCalculatorDialog({ onClose }: { onClose: () => void }) {
  const [mode, setMode] = useState<Mode>("difference");
  const [first, setFirst] = useState("");
  const [second, setSecond] = useState("");
  const [years, setYears] = useState("");
  const [months, setMonths] = useState("");
  const [days, setDays] = useState("");
  const [answer, setAnswer] = useState<Answer | null>(null);
  const action = useCommandAction();

  const ready = mode === "difference" ? first.trim() !== "" && second.trim() !== "" : first.trim() !== "" && years.trim() !== "";

  const changeMode = (next: Mode) => {
    setMode(next);
    setAnswer(null);
    action.clearError();
  };

  const calculate = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready || action.busy) return;
    setAnswer(null);
    const monthFirst = monthFirstInput();
    const found: Answer | undefined = await action.run(async () =>
      mode === "difference"
        ? { mode: "difference", value: (await toolsDateDifference({ first: first.trim(), second: second.trim(), monthFirst })) as DateDifference }
        : {
            mode: "age",
            value: (await toolsDateFromAge({
              date: first.trim(),
              years: numberOrNull(years) ?? 0,
              months: numberOrNull(months),
              days: numberOrNull(days),
              direction: mode,
              monthFirst,
            })) as DateFromAge,
          },
    );
    if (found) setAnswer(found);
  };

  return (
    <Dialog title="Date Calculator" onClose={onClose}>
      <form className="calculator-form" onSubmit={(event) => void calculate(event)}>
        <fieldset className="calculator-modes">
          <legend>Calculate</legend>
          {MODES.map(([id, label]) => (
            <label key={id}>
              <input type="radio" name="date-calculator-mode" checked={mode === id} onChange={() => changeMode(id)} />
              {label}
            </label>
          ))}
        </fieldset>
        <Field label={FIRST_LABEL[mode]}>
          <input
            type="text"
            autoFocus
            placeholder="4 Dec 1870, Abt. 1870, Bet. 1870–1872"
            value={first}
            onChange={(event) => setFirst(event.target.value)}
          />
        </Field>
        {mode === "difference" ? (
          <Field label="Second date">
            <input type="text" value={second} onChange={(event) => setSecond(event.target.value)} />
          </Field>
        ) : (
          <fieldset className="calculator-age">
            <legend>Age</legend>
            <Field label="Years">
              <input type="number" min={0} value={years} onChange={(event) => setYears(event.target.value)} />
            </Field>
            <Field label="Months">
              <input
                type="number"
                min={0}
                max={LAST_MONTH}
                value={months}
                onChange={(event) => {
                  const typed = event.target.value;
                  setMonths(typed !== "" && Number(typed) > LAST_MONTH ? String(LAST_MONTH) : typed);
                }}
              />
            </Field>
            <Field label="Days">
              <input type="number" min={0} value={days} onChange={(event) => setDays(event.target.value)} />
            </Field>
          </fieldset>
        )}
        {answer?.mode === "difference" && <DifferenceResult answer={answer.value} />}
        {answer?.mode === "age" && <AgeResult answer={answer.value} />}
        <ErrorBanner error={action.error} />
        <p className="hint">
          Partial dates cover their whole month or year; Abt., Est. and Cal. make the result approximate; Bef. and Aft. leave
          one end open.
        </p>
        <footer className="dialog-actions">
          <button type="button" onClick={onClose}>
            Close
          </button>
          <button type="submit" className="primary" disabled={!ready || action.busy}>
            Calculate
          </button>
        </footer>
      </form>
    </Dialog>
  );
}
