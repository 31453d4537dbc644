// The "Search the web" addresses of a person: what a genealogy site is sent
// (the cleaned name and, where the site can search on them, the years and
// places of birth and death) and when the user must confirm it first. The
// address goes to the back end's `open_web_search`, never to the window.
import { presumedLiving } from "../../reports/livingRule";
import { otherReckoning } from "../../kit/dates";

interface SearchFact {
  tag: string;
  date?: { display?: string | null } | null;
  date_raw?: string | null;
  place?: string | null;
  preferred?: boolean;
  private?: boolean;
}

export interface SearchPerson {
  names: { given?: string | null; surname?: string | null; preferred?: boolean }[];
  facts: SearchFact[];
  private?: boolean;
}

export interface YearRange {
  from?: number;
  to?: number;
}

export interface SearchData {
  given: string;
  surname: string;
  birth: YearRange;
  birthPlace: string;
  death: YearRange;
  deathPlace: string;
}

export interface SearchSite {
  name: string;
  host: string;
  sends: string;
  url: (data: SearchData) => string;
}

/** Control characters become blanks, lone surrogates go, blanks collapse. */
export function cleanSearchText(text: string | null | undefined): string {
  const cleaned = (text ?? "")
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, " ")
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "")
    .replace(/\s+/g, " ")
    .trim();
  return /[\p{L}\p{N}]/u.test(cleaned) ? cleaned : "";
}

/** The years a displayed date names for a search. */
export function searchYears(display: string | null | undefined): YearRange {
  const text = (display ?? "").toUpperCase();
  if (/\bBCE?\b/.test(text)) return {};
  const years = [...text.matchAll(/(?<!\d)(\d{3,4})(?!\d)/g)].map((match) => Number(match[1]));
  if (years.length >= 2) return { from: Math.min(...years), to: Math.max(...years) };
  if (years.length === 0) return {};
  const year = years[0]!;
  if (/\b(BEF|TO)\b/.test(text)) return { to: year };
  if (/\b(AFT|FROM)\b/.test(text)) return { from: year };
  return { from: year, to: year };
}

function factsOfTag(facts: readonly SearchFact[], tag: string): SearchFact[] {
  const open = facts.filter((fact) => fact.tag === tag && !fact.private);
  return [...open.filter((fact) => fact.preferred), ...open.filter((fact) => !fact.preferred)];
}

function lifeEvent(facts: readonly SearchFact[], tags: readonly string[]): { years: YearRange; place: string } {
  for (const tag of tags)
    for (const fact of factsOfTag(facts, tag)) {
      const years = otherReckoning(fact.date_raw) ? {} : searchYears(fact.date?.display ?? fact.date_raw);
      const place = cleanSearchText(fact.place);
      if (years.from !== undefined || years.to !== undefined || place) return { years, place };
    }
  return { years: {}, place: "" };
}

export function searchData(person: SearchPerson): SearchData {
  const name = person.names.find((entry) => entry.preferred) ?? person.names[0];
  const birth = lifeEvent(person.facts, ["BIRT", "CHR", "BAPM"]);
  const death = lifeEvent(person.facts, ["DEAT", "BURI"]);
  return {
    given: cleanSearchText(name?.given),
    surname: cleanSearchText(name?.surname),
    birth: birth.years,
    birthPlace: birth.place,
    death: death.years,
    deathPlace: death.place,
  };
}

export function hasSearchName(data: SearchData): boolean {
  return Boolean(data.given || data.surname);
}

/** Percent-encoding with ! ' ( ) * encoded as well. */
function encode(text: string): string {
  return encodeURIComponent(text).replace(/[!'()*]/g, (c) => "%" + c.charCodeAt(0).toString(16).toUpperCase());
}

function address(host: string, path: string, query: [string, string | number | undefined][]): string {
  const pairs = query
    .filter(([, value]) => value !== undefined && value !== "")
    .map(([key, value]) => `${encode(key)}=${encode(String(value))}`);
  return `https://${host}${path}${pairs.length ? "?" + pairs.join("&") : ""}`;
}

const firstPart = (place: string) => place.split(",")[0]?.trim() ?? "";

export const SEARCH_SITES: readonly SearchSite[] = [
  {
    name: "FamilySearch",
    host: "www.familysearch.org",
    sends: "name, birth and death years and places",
    url: (d) =>
      address("www.familysearch.org", "/search/record/results", [
        ["q.givenName", d.given],
        ["q.surname", d.surname],
        ["q.birthLikePlace", d.birthPlace],
        ["q.birthLikeDate.from", d.birth.from],
        ["q.birthLikeDate.to", d.birth.to],
        ["q.deathLikePlace", d.deathPlace],
        ["q.deathLikeDate.from", d.death.from],
        ["q.deathLikeDate.to", d.death.to],
      ]),
  },
  {
    name: "Geneanet",
    host: "en.geneanet.org",
    sends: "name, birth and death years and town",
    url: (d) =>
      address("en.geneanet.org", "/fonds/individus/", [
        ["go", 1],
        ["nom", d.surname],
        ["prenom", d.given],
        ["place__0__", firstPart(d.birthPlace) || firstPart(d.deathPlace)],
        ["type_periode", d.birth.from !== undefined || d.death.to !== undefined ? "between" : undefined],
        ["from", d.birth.from],
        ["to", d.death.to],
      ]),
  },
  {
    name: "Filae",
    host: "www.filae.com",
    sends: "name",
    url: (d) =>
      address("www.filae.com", "/search", [
        ["ln", d.surname],
        ["fn", d.given],
      ]),
  },
  {
    name: "Ancestry",
    host: "www.ancestry.com",
    sends: "name and birth and death years",
    url: (d) =>
      address("www.ancestry.com", "/search/", [
        ["name", `${d.given.replace(/_+/g, " ")}_${d.surname.replace(/_+/g, " ")}`],
        ["birth", d.birth.from ?? d.birth.to],
        ["death", d.death.to ?? d.death.from],
      ]),
  },
];

/** Why a search needs the user's consent first, or null. */
export function searchConcern(person: SearchPerson, thisYear?: number): string | null {
  if (person.private) return "is marked private";
  if (presumedLiving(person.facts, thisYear)) return "has no recorded death and may be living";
  return null;
}

export function searchConfirmation(name: string, reason: string, site: SearchSite): string {
  return `${name || "this person"} ${reason}. Searching sends their ${site.sends} to ${site.name} (${site.host}). Search anyway?`;
}
