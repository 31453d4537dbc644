// The story of one person for books: the life told in sentences, the
// family, the notes and the pictures and documents, as titled sections of
// plain text. The whole tree is in scope so no relative goes missing; a
// hidden or masked person has no story.
import { notePlainText } from "../records/noteMarkup";
import { prepareReportDataset, type ReportPerson } from "./reportDataset";
import { familiesOf } from "./reportFamilies";
import { parentageRelation } from "./reportKin";
import { mediaDate, mediaTitle, personMedia } from "./mediaReports";
import { normalizeReportOptions } from "./reportOptions";
import { factSentences } from "./reportSentences";
import type { ReportData } from "./reportSnapshot";

interface StorySection {
  title: string;
  text: string;
}

export interface PersonStory {
  title: string;
  sections: StorySection[];
}

export interface StoryRequest {
  data: ReportData;
  personId: number;
  options?: unknown;
  thisYear?: number;
}

const COUNT_WORDS = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"];

/** "Ann", "Ann and Bob", "Ann, Bob and Cid". */
export function namesInSentence(names: readonly string[]): string {
  if (names.length <= 1) return names.join("");
  return `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
}

const givenOrName = (person: ReportPerson) => person.given || person.name;

export function personStory(request: StoryRequest): PersonStory | null {
  const thisYear = request.thisYear ?? new Date().getFullYear();
  const options = { ...normalizeReportOptions(request.options, thisYear), scope: "all" as const, nameFilter: "" };
  const dataset = prepareReportDataset(request.data, request.personId, options, thisYear);
  const person = dataset.people.get(request.personId);
  if (!person || person.hidden || person.masked) return null;
  const sections: StorySection[] = [];

  const life = factSentences(dataset, person).map((told) => told.text);
  if (life.length > 0) sections.push({ title: "Life", text: life.join(" ") });

  const family: string[] = [];
  const relation = parentageRelation(dataset, person);
  if (relation) family.push(`${person.name} was the ${relation}.`);
  for (const { couple, partner, children } of familiesOf(dataset, person)) {
    if (!couple) continue;
    const count = COUNT_WORDS[children.length] ?? String(children.length);
    const who = `${givenOrName(person)}${partner ? ` and ${partner.name}` : ""}`;
    const list = children.length > 0 ? `: ${namesInSentence(children.map(givenOrName))}` : "";
    family.push(`${who} had ${count} ${children.length === 1 ? "child" : "children"}${list}.`);
  }
  if (family.length > 0) sections.push({ title: "Family", text: family.join(" ") });

  const notes = (person.source.notes ?? []).filter((note) => dataset.includePrivate || !note.private).map((note) => notePlainText(note.text, note.format).trim());
  if (notes.some((note) => note !== "")) sections.push({ title: "Notes", text: notes.filter((note) => note !== "").join("\n\n") });

  const media = personMedia({ data: request.data, dataset, options }, person).map((item) => {
    const date = mediaDate(item);
    const description = (item.description ?? "").trim();
    return `- ${mediaTitle(item)}${date ? ` (${date})` : ""}${description ? `: ${description}` : ""}`;
  });
  if (media.length > 0) sections.push({ title: "Pictures and documents", text: media.join("\n") });

  if (sections.length === 0) sections.push({ title: "Life", text: `${person.name}.` });
  return { title: `The Story of ${person.name}`, sections };
}
