// The title and footer of a report, and the primary person's label for texts
// outside the blocks. A custom title or footer is the user's own text, so
// the names of masked persons in it are replaced like in any typed text.
import { nameMasker } from "./nameMasker";
import { allNameForms } from "./nameForms";
import type { ReportDataset } from "./reportDataset";
import type { SnapshotPerson } from "./reportSnapshot";

export const NO_ROOT_MESSAGE = "Select a person to use as the root.";

/** "Private" or "Living" for a masked person, else the full name; null when unknown. */
function rootLabel(dataset: ReportDataset, rootId: number | null): string | null {
  const person = rootId === null ? undefined : dataset.people.get(rootId);
  return person ? person.name : null;
}

export interface TitleInput {
  label: string;
  needsRoot: boolean;
  title?: string;
  footer?: string;
  dataset: ReportDataset;
  rootId: number | null;
  /** The primary person the custom title was written for, when another one is chosen now. */
  previousRoot?: SnapshotPerson | null;
}

export interface ReportTitle {
  title: string;
  footer?: string;
  message?: string;
  rootTitle: boolean;
}

export function reportTitle(input: TitleInput): ReportTitle {
  const { label, needsRoot, dataset, rootId } = input;
  const rootName = rootLabel(dataset, rootId);
  const custom = (input.title ?? "").trim();
  const footer = (input.footer ?? "").trim();
  let title: string;
  let rootTitle = false;
  if (custom === "") {
    rootTitle = needsRoot && rootName !== null;
    title = rootTitle ? `${label} for ${rootName}` : label;
  } else {
    const previousForms = input.previousRoot ? allNameForms(input.previousRoot) : [];
    const repointed = rootName !== null && previousForms.some((form) => custom === `${label} for ${form}`);
    title = repointed ? `${label} for ${rootName}` : custom;
    rootTitle = repointed || (rootName !== null && custom.includes(rootName));
  }
  const result: ReportTitle = { title, rootTitle };
  if (custom !== "" || footer !== "") {
    const persons = [...dataset.people.values()];
    const mask = nameMasker(
      persons.map((person) => person.source),
      (row) => {
        const person = dataset.people.get(row.id);
        return person?.masked ? person.name : null;
      },
    );
    if (custom !== "") result.title = mask(title);
    if (footer !== "") result.footer = mask(footer);
  }
  if (needsRoot && rootName === null) result.message = NO_ROOT_MESSAGE;
  return result;
}

export interface FooterChoices {
  showFooter: boolean;
  footer?: string;
  printDate: boolean;
  printTime: boolean;
}

/** The footer's left text and its right text (print date and time), or null without a footer. */
export function footerLine(choices: FooterChoices, moment: Date): { left: string; right: string } | null {
  if (!choices.showFooter) return null;
  const date = choices.printDate
    ? moment.toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric", year: "numeric" })
    : "";
  const time = choices.printTime ? moment.toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit", second: "2-digit" }) : "";
  return { left: choices.footer ?? "", right: [date, time].filter(Boolean).join(" ") };
}
