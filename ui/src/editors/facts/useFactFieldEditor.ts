// The state of one fact's date, place and description while the user edits
// them in place. Each committed field queues a save, so saves of one fact
// run one after another and read the latest values when they run; a new
// date with genealogy warnings first asks "Check this date". After a
// re-fetch the fields take the stored values, except the one being typed in.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../api/bridge";
import { errorText } from "../../api/errorText";
import { usePreferencesVersion } from "../../prefs/hooks";
import { getPreference } from "../../prefs/store";
import type { PersonSummary } from "../../persons/personTypes";
import { dateWarnings, unlikelyWarningsOn, type WarningLimits } from "../dateWarnings";
import { relationshipsDeceasedInfo } from "../deathSaveInfo";
import { planFactSave, type FactOwner, type FactValues } from "../factSave";
import { factDateText, labelOf, type EditedFact, type EditedPerson } from "../person/editedPerson";

type FactField = keyof FactValues;

export interface WarnFor {
  person: EditedPerson;
  spouse?: PersonSummary | null;
}

interface PendingWarnings {
  dateText: string;
  warnings: string[];
}

export interface FactFieldEditorOptions {
  fact: EditedFact | null;
  owner: FactOwner;
  tag: string;
  onChanged: () => void;
  deleteWhenEmpty: boolean;
  preferredOnCreate: boolean;
  warnFor?: WarnFor;
}

export interface FactFieldEditor {
  tag: string;
  values: FactValues;
  set: (field: FactField, value: string) => void;
  commit: (field: FactField, value?: string) => void;
  cancel: (field: FactField) => void;
  focus: (field: FactField) => void;
  leave: (field: FactField) => void;
  error: string | null;
  busy: boolean;
  pending: PendingWarnings | null;
  resolveWarnings: (saveAnyway: boolean) => void;
  info: string | null;
  clearError: () => void;
  clearInfo: () => void;
}

function storedValues(fact: EditedFact | null): FactValues {
  return { date: factDateText(fact), place: fact?.place ?? "", description: fact?.description ?? "" };
}

function warningLimits(): WarningLimits {
  return {
    unlikely: unlikelyWarningsOn(getPreference("warnings.unlikelyDates")),
    nonCritical: getPreference("warnings.nonCritical"),
    maxAge: getPreference("warnings.maxAge"),
    minParentAge: getPreference("warnings.minParentAge"),
    maxMotherAge: getPreference("warnings.maxMotherAge"),
    maxFatherAge: getPreference("warnings.maxFatherAge"),
    minMarriageAge: getPreference("warnings.minMarriageAge"),
  };
}

export function useFactFieldEditor(options: FactFieldEditorOptions): FactFieldEditor {
  usePreferencesVersion();
  const latest = useRef(options);
  latest.current = options;
  const [values, setValues] = useState<FactValues>(() => storedValues(options.fact));
  const valuesRef = useRef(values);
  const saved = useRef<FactValues>(storedValues(options.fact));
  const factRef = useRef<EditedFact | null>(options.fact);
  const focused = useRef<FactField | null>(null);
  // The field typed in and not yet committed, while it has the focus
  // (`focused` lasts until the commit, which can wait for a check).
  const typing = useRef<FactField | null>(null);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const alive = useRef(true);
  const answer = useRef<((saveAnyway: boolean) => void) | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [info, setInfo] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [pending, setPending] = useState<PendingWarnings | null>(null);

  const update = useCallback((next: FactValues) => {
    valuesRef.current = next;
    setValues(next);
  }, []);

  // A re-fetch brings new stored values; the field being typed in keeps its text.
  const { fact } = options;
  const storedKey = JSON.stringify([fact?.id ?? null, fact?.date_raw ?? null, fact?.place ?? null, fact?.description ?? null]);
  useEffect(() => {
    factRef.current = latest.current.fact;
    const stored = storedValues(latest.current.fact);
    saved.current = stored;
    const field = focused.current;
    update(field ? { ...stored, [field]: valuesRef.current[field] } : stored);
  }, [storedKey, update]);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      answer.current?.(false);
    };
  }, []);

  const askWarnings = (dateText: string, warnings: string[]) =>
    new Promise<boolean>((resolve) => {
      answer.current = (saveAnyway) => {
        answer.current = null;
        if (alive.current) setPending(null);
        resolve(saveAnyway);
      };
      setPending({ dateText, warnings });
    });

  const runSave = async () => {
    if (!alive.current) return;
    const current = latest.current;
    // The field still being typed in is saved by its own commit: a save of
    // another field keeps its stored text, so no half-typed place is stored.
    const field = typing.current;
    const now = field ? { ...valuesRef.current, [field]: saved.current[field] } : valuesRef.current;
    const { warnFor } = current;
    const date = now.date.trim();
    if (warnFor && date !== "" && date !== saved.current.date.trim()) {
      const warnings = dateWarnings({
        tag: current.tag,
        dateText: date,
        person: warnFor.person,
        spouse: warnFor.spouse,
        factId: factRef.current?.id ?? null,
        currentYear: new Date().getFullYear(),
        limits: warningLimits(),
      });
      if (warnings.length > 0 && !(await askWarnings(date, warnings))) {
        if (alive.current) update({ ...valuesRef.current, date: saved.current.date });
        return;
      }
    }
    const plan = planFactSave({
      fact: factRef.current,
      owner: current.owner,
      tag: current.tag,
      values: now,
      saved: saved.current,
      deleteWhenEmpty: current.deleteWhenEmpty,
      preferredOnCreate: current.preferredOnCreate,
      relationshipDeceased: getPreference("general.relationshipDeceased"),
    });
    // Back at what is stored: a refusal of what was typed before says nothing any more.
    if (plan.command === null) {
      if (alive.current) setError(null);
      return;
    }
    setBusy(true);
    try {
      const result = await invoke(plan.command, plan.args as unknown as Record<string, unknown>);
      if (plan.command === "delete_fact") factRef.current = null;
      else if (plan.command === "add_fact") factRef.current = { id: result as number } as EditedFact;
      else if (plan.command === "save_death_fact") {
        const death = result as { id: number; relationships?: unknown[] };
        if (!factRef.current) factRef.current = { id: death.id } as EditedFact;
        const count = death.relationships?.length ?? 0;
        if (count > 0 && getPreference("warnings.infoAlerts") && alive.current)
          setInfo(relationshipsDeceasedInfo(count, warnFor ? labelOf(warnFor.person) : null));
      }
      saved.current = now;
      if (alive.current) setError(null);
      current.onChanged();
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const enqueue = () => {
    queue.current = queue.current.then(runSave, runSave);
  };

  return {
    tag: options.tag,
    values,
    set: (field, value) => {
      typing.current = field;
      update({ ...valuesRef.current, [field]: value });
    },
    commit: (field, value) => {
      if (focused.current === field) focused.current = null;
      if (typing.current === field) typing.current = null;
      const text = value ?? valuesRef.current[field];
      update({ ...valuesRef.current, [field]: field === "description" ? text.trim() : text });
      enqueue();
    },
    cancel: (field) => {
      if (focused.current === field) focused.current = null;
      if (typing.current === field) typing.current = null;
      update({ ...valuesRef.current, [field]: saved.current[field] });
    },
    focus: (field) => {
      focused.current = field;
    },
    leave: (field) => {
      if (typing.current === field) typing.current = null;
    },
    error,
    busy,
    pending,
    resolveWarnings: (saveAnyway) => answer.current?.(saveAnyway),
    info,
    clearError: () => setError(null),
    clearInfo: () => setInfo(null),
  };
}
