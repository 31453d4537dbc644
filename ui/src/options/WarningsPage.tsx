// The Warnings page of the Options dialog: which warnings, alerts,
// indicators and prompts show, and the ages the date warnings use.
import { CheckOption, NumberOption, OptionGroupCard, OptionRow } from "./optionControls";

export function WarningsPage() {
  return (
    <>
      <OptionGroupCard title="Warnings and alerts">
        <OptionRow
          label="Warnings:"
          hint="Dates that clash with parents' or children's records, such as a child born before a parent was old enough or after a parent died."
        >
          <CheckOption name="warnings.nonCritical" label="Show for non-critical errors" />
        </OptionRow>
        <OptionRow
          label="Alerts:"
          hint="Information alerts: how an ambiguous numeric date was read, a double year added, relationships marked Deceased."
        >
          <CheckOption name="warnings.unlikelyDates" label="Show for unlikely birth, death and marriage dates" />
          <CheckOption name="warnings.infoAlerts" label="Show information alerts" />
        </OptionRow>
        <OptionRow label="Indicators:" hint="Marks a place whose country is not in the built-in gazetteer.">
          <CheckOption name="warnings.unrecognizedPlace" label="Show unrecognized place name" />
        </OptionRow>
        <OptionRow label="Prompts:" hint="Off: Tools → Sort Children sorts at once (still one change you can undo).">
          <CheckOption name="warnings.sortChildren" label="Show when sorting children in the family view" />
          <CheckOption name="warnings.backupReminder" label="Show backup reminder before critical operations" />
        </OptionRow>
      </OptionGroupCard>
      <OptionGroupCard title="Limits">
        <OptionRow label="Limits:" hint="The ages the date warnings use.">
          <NumberOption name="warnings.maxAge" label="Age at death over:" />
          <NumberOption name="warnings.minParentAge" label="Parent younger than:" />
          <NumberOption name="warnings.maxMotherAge" label="Mother older than:" />
          <NumberOption name="warnings.maxFatherAge" label="Father older than:" />
          <NumberOption name="warnings.minMarriageAge" label="Married younger than:" />
        </OptionRow>
      </OptionGroupCard>
      <p className="hint">
        A date that triggers a warning is not saved straight away: Quorvel names the person and fact, lists the problems and
        asks. Cancel saves nothing; Save Anyway saves it as one change you can undo. Warnings never forbid a change: genealogy
        is full of real exceptions.
      </p>
    </>
  );
}
