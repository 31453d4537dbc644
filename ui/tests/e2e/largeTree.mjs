// What the report and book speed runs share: the generated tree (person i's
// parents are persons 2i+1 and 2i+2, the men are named Anders, the women
// Kari), their floor (pdfmake laying out plain text pages in this process)
// and the watch on the page's longest main-thread task.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";

export function generatedGedcom(path, persons) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const surnames = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Vik", "Moe", "Lie"];
  for (let i = 0; i < persons; i++) {
    const male = i % 2 === 1;
    lines.push(`0 @I${i}@ INDI`, `1 NAME ${male ? "Anders" : "Kari"} ${i} /${surnames[i % surnames.length]}/`, `1 SEX ${male ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (i % 28)} JAN ${2000 - 25 * Math.floor(Math.log2(i + 1))}`, "2 PLAC Bergen, Norway");
    if (2 * i + 2 < persons) lines.push(`1 FAMC @F${i}@`);
    if (i > 0) lines.push(`1 FAMS @F${Math.floor((i - 1) / 2)}@`);
  }
  for (let i = 0; 2 * i + 2 < persons; i++) lines.push(`0 @F${i}@ FAM`, `1 HUSB @I${2 * i + 1}@`, `1 WIFE @I${2 * i + 2}@`, `1 CHIL @I${i}@`);
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}

/** pdfmake in this process laying out `pages` pages of plain text lines; milliseconds. */
export async function plainPagesFloor(pages) {
  const require = createRequire(import.meta.url);
  const pdfmake = require("pdfmake/build/pdfmake.js");
  const vfs = require("pdfmake/build/vfs_fonts.js");
  pdfmake.addVirtualFileSystem(vfs);
  const linesPerPage = 56;
  const content = Array.from({ length: pages * linesPerPage }, (_, index) => `Anders ${index} Lund, born 1 January 1900 in Bergen, Norway`);
  const start = performance.now();
  const buffer = await pdfmake.createPdf({ content, pageSize: "LETTER", defaultStyle: { fontSize: 9 } }).getBuffer();
  assert.ok(buffer.length > 0);
  return Math.round(performance.now() - start);
}

/** From now on, notes the longest task the page's main thread runs. */
export async function watchLongestTask(page) {
  await page.evaluate(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
    }).observe({ type: "longtask" });
  });
}

/** The longest task since `watchLongestTask`, in whole milliseconds. */
export async function longestTask(page) {
  return Math.round(await page.evaluate(() => window.__longest));
}

/**
 * A generated dynasty: a few founding couples, then generations whose
 * children marry among themselves (cousins marry cousins, as in royal
 * houses), each person with a birth and a death; about a dozen generations
 * whatever the size, so a person has ancestors by the thousand at most.
 */
export function dynastyGedcom(path, persons) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const families = [];
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const people = [];
  const add = (male, year) => {
    const id = people.length;
    people.push({ id, male, year, famc: null, fams: [] });
    return people[id];
  };
  const width = Math.max(40, Math.round(persons / 12));
  let generation = Array.from({ length: 40 }, (_, index) => add(index % 2 === 0, 1400));
  let year = 1400;
  while (people.length < persons) {
    year += 25;
    const men = generation.filter((person) => person.male);
    const women = generation.filter((person) => !person.male);
    const next = [];
    for (let index = 0; index < Math.min(men.length, women.length) && people.length < persons; index++) {
      const wife = women[(index * 7 + Math.floor(random() * 3)) % women.length];
      const family = { id: families.length, husband: men[index], wife, children: [] };
      families.push(family);
      men[index].fams.push(family.id);
      wife.fams.push(family.id);
      const count = 1 + Math.floor(random() * 4);
      for (let child = 0; child < count && people.length < persons; child++) {
        const born = add(random() < 0.5, year);
        born.famc = family.id;
        family.children.push(born);
        next.push(born);
      }
    }
    if (next.length === 0) break;
    generation = next.length > width ? next.filter((_, index) => index < width || index % 3 === 0) : next;
  }
  const surnames = ["Wettin", "Bourbon", "Habsburg", "Stuart", "Tudor", "Oldenburg", "Vasa", "Romanov"];
  for (const person of people) {
    lines.push(`0 @I${person.id}@ INDI`, `1 NAME ${person.male ? "Karl" : "Maria"} ${person.id} /${surnames[person.id % surnames.length]}/`, `1 SEX ${person.male ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (person.id % 28)} MAR ${person.year}`, "2 PLAC Dresden, Saxony");
    lines.push("1 DEAT", `2 DATE ${1 + (person.id % 28)} JUN ${person.year + 60}`);
    if (person.famc !== null) lines.push(`1 FAMC @F${person.famc}@`);
    for (const family of person.fams) lines.push(`1 FAMS @F${family}@`);
  }
  for (const family of families) {
    lines.push(`0 @F${family.id}@ FAM`, `1 HUSB @I${family.husband.id}@`, `1 WIFE @I${family.wife.id}@`, "1 MARR", `2 DATE ${family.husband.year + 22}`);
    for (const child of family.children) lines.push(`1 CHIL @I${child.id}@`);
  }
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}
