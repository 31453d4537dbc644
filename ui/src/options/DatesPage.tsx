// The Dates/Names/Places page of the Options dialog, with the example date
// that follows the working copy as the user picks. The double-dates cutoff
// and the home country are saved with the open tree.
import { formatDate, type DateFormatOptions } from "../kit/dates";
import { allowedValues } from "../prefs/store";
import type { PreferenceKey, Preferences } from "../prefs/table";
import { CheckOption, NumberOption, OptionGroupCard, OptionRow, RadioOption, SelectOption, TextOption, useOptionsCopy } from "./optionControls";

const EXAMPLE_DATE = "5 MAR 2004";

const ORDERS = [
  ["dmy", "Day Month Year"],
  ["mdy", "Month Day Year"],
] as const;

const HOME_COUNTRIES = [
  "Australia",
  "Canada",
  "England",
  "France",
  "Germany",
  "Ireland",
  "Italy",
  "Netherlands",
  "New Zealand",
  "Scotland",
  "United Kingdom",
  "USA",
  "Wales",
];

const NUMERIC_MONTHS: Readonly<Record<string, string>> = { "03": "03 (numeric)", "3": "3 (numeric)" };
const SEPARATOR_NAMES: Readonly<Record<string, string>> = { " ": "(space)" };
const ANCIENT_NAMES: Readonly<Record<string, string>> = { "BC & AD": "B.C. & A.D.", "BCE & CE": "BCE & CE" };

function choicesOf<K extends PreferenceKey>(key: K, names: Readonly<Record<string, string>> = {}) {
  return allowedValues(key).map((value) => [value, names[String(value)] ?? String(value)] as const) as unknown as readonly (readonly [Preferences[K], string])[];
}

const LABELS = [
  ["dates.labelAbout", "About:"],
  ["dates.labelBefore", "Before:"],
  ["dates.labelAfter", "After:"],
  ["dates.labelBetween", "Between:"],
  ["dates.labelEstimated", "Estimated:"],
  ["dates.labelCalculated", "Calculated:"],
] as const;

function exampleDate(copy: Preferences): string {
  const options: DateFormatOptions = {
    order: copy["dates.displayOrder"],
    dayStyle: copy["dates.dayStyle"],
    monthStyle: copy["dates.monthStyle"],
    separator: copy["dates.separator"],
    ancient: copy["dates.ancient"],
    labelAbout: copy["dates.labelAbout"],
    labelBefore: copy["dates.labelBefore"],
    labelAfter: copy["dates.labelAfter"],
    labelBetween: copy["dates.labelBetween"],
    labelEstimated: copy["dates.labelEstimated"],
    labelCalculated: copy["dates.labelCalculated"],
    inputOrder: copy["dates.inputOrder"],
  };
  return formatDate(EXAMPLE_DATE, options);
}

export function DatesPage({ treeOpen }: { treeOpen: boolean }) {
  const copy = useOptionsCopy();
  const treeNote = treeOpen ? "Saved with this tree." : "Open a tree to change this; it is saved with the tree.";
  return (
    <>
      <OptionGroupCard title="Dates">
        <OptionRow
          label="Date Display Format:"
          hint="Only changes how dates look; stored dates are never rewritten, and every style reads back as the same date when edited. A numeric month is used for full dates only when the display order matches the input order below (otherwise 05/03 could be read back as 3 May); other dates use the abbreviation."
        >
          <RadioOption name="dates.displayOrder" label="Date display format" choices={ORDERS} />
          <SelectOption name="dates.dayStyle" label="Day:" choices={choicesOf("dates.dayStyle")} />
          <SelectOption name="dates.monthStyle" label="Month:" choices={choicesOf("dates.monthStyle", NUMERIC_MONTHS)} />
          <SelectOption name="dates.separator" label="Separator:" choices={choicesOf("dates.separator", SEPARATOR_NAMES)} />
          <output className="option-example" aria-label="Example date">
            {exampleDate(copy)}
          </output>
        </OptionRow>
        <OptionRow
          label="Date Input Format:"
          hint="How numbers you type are read: with Day Month Year, 4/12/1920 is 04 Dec 1920. A date typed with a month name is never ambiguous."
        >
          <RadioOption name="dates.inputOrder" label="Date input format" choices={ORDERS} />
        </OptionRow>
        <OptionRow
          label="Double Dates Cutoff Year:"
          hint={`Usually 1752 (1582 outside Britain and its colonies); 0 turns it off. The practice of writing double dates (1718/19) resulted from the switch from the Julian to the Gregorian calendar: a date you type from 1 January to 24 March of an earlier year is given both years. Dates already stored are never changed. ${treeNote}`}
        >
          <NumberOption name="dates.doubleDateCutoff" ariaLabel="Double dates cutoff year" disabled={!treeOpen} />
        </OptionRow>
        <OptionRow
          label="Ancient Date Notation:"
          hint="The suffix for years before Christ (44 B.C.), and for years before 100 A.D. so they cannot be mistaken for a day."
        >
          <SelectOption name="dates.ancient" ariaLabel="Ancient date notation" choices={choicesOf("dates.ancient", ANCIENT_NAMES)} />
        </OptionRow>
        <OptionRow label="Fact Labels:" hint="The words shown before qualified dates in Quorvel and printed reports.">
          {LABELS.map(([key, label]) => (
            <SelectOption key={key} name={key} label={label} choices={choicesOf(key)} />
          ))}
        </OptionRow>
      </OptionGroupCard>
      <OptionGroupCard title="Names">
        <OptionRow
          label="Name Index Options:"
          hint="How the People index lists names. AKA is the nickname or an Also Known As fact; additional entries also list alternate names. Married names use the first spouse in spouse order. Stored names are not changed."
        >
          <NameChecks />
        </OptionRow>
      </OptionGroupCard>
      <OptionGroupCard title="Places">
        <OptionRow
          label="Home Country:"
          hint={`The country name is left out when places are shown in facts lists, family details and tooltips; editors and stored places keep it. ${treeNote}`}
        >
          <TextOption name="places.homeCountry" label="Home country" placeholder="None" suggestions={HOME_COUNTRIES} disabled={!treeOpen} />
        </OptionRow>
      </OptionGroupCard>
    </>
  );
}

function NameChecks() {
  return (
    <>
      <CheckOption name="names.akaAfterMiddle" label="Use AKA if available after middle name" />
      <CheckOption name="names.akaAsEntry" label="Use AKA if available as an additional entry" />
      <CheckOption name="names.useTitles" label="Use titles if available" />
      <CheckOption name="names.marriedNameForFemales" label="Use married name for females" />
      <CheckOption name="names.uppercaseSurnames" label="Show family names in capitals" />
    </>
  );
}
