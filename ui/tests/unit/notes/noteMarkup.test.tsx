import { describe, expect, it } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import { escapeForMarkup, isResearchNote, noteCategoryLabel, notePlainText, parseInline, parseNoteBlocks } from "../../../src/records/noteMarkup";
import { renderNote } from "../../../src/notes/NoteText";

const bold = (...children: unknown[]) => ({ style: "bold", children });
const italic = (...children: unknown[]) => ({ style: "italic", children });

describe("parseInline", () => {
  it.each([
    ["**Bold** and *it*", [bold("Bold"), " and ", italic("it")]],
    ["2 * 3 * 4", ["2 * 3 * 4"]],
    ["\\*word\\*", ["*word*"]],
    ["**bold***", [bold("bold*")]],
    ["__under *both*__", [{ style: "underline", children: ["under ", italic("both")] }]],
    ["**not closed", ["**not closed"]],
    ["* x*", ["* x*"]],
    ["*x *", ["*x *"]],
    ["a\\\\b", ["a\\b"]],
    ["**a*b*c**", [bold("a", italic("b"), "c")]],
    ["snake_case_name", ["snake_case_name"]],
  ])("%j", (text, parsed) => {
    expect(parseInline(text)).toEqual(parsed);
  });
});

describe("note blocks and display", () => {
  it("joins list items across blank lines and numbers from the first item", () => {
    expect(parseNoteBlocks("- one\n- two\n\n- three\nAfter\n3. c\n4. d")).toEqual([
      { type: "bullets", items: [["one"], ["two"], ["three"]] },
      { type: "paragraph", content: ["After"] },
      { type: "numbers", start: 3, items: [["c"], ["d"]] },
    ]);
  });

  it("renders markup and plain notes", () => {
    expect(renderToStaticMarkup(<>{renderNote("**Bold** and *it*", "markup")}</>)).toBe("<p><strong>Bold</strong> and <em>it</em></p>");
    expect(renderToStaticMarkup(<>{renderNote("2. a\n3. __b__", "markup")}</>)).toBe('<ol start="2"><li>a</li><li><u>b</u></li></ol>');
    expect(renderToStaticMarkup(<>{renderNote(" **x** \n\n y", "text")}</>)).toBe("<p>**x**</p><p>y</p>");
  });

  it("reduces markup to plain text keeping the lines", () => {
    expect(notePlainText("- **Born** in *York*\n\n1. \\*star\\*", "markup")).toBe("Born in York\n\n*star*");
    expect(notePlainText("**as typed**", "plain")).toBe("**as typed**");
  });

  it("escapes what would read as markup and moves the selection", () => {
    expect(escapeForMarkup({ text: "a*b__c_d\\*", start: 2, end: 9 })).toEqual({ text: "a\\*b\\_\\_c_d\\\\\\*", start: 3, end: 13 });
    const plain = "2 * 3 = 6, x__y, back\\slash";
    const escaped = escapeForMarkup({ text: plain, start: 0, end: plain.length });
    expect(notePlainText(escaped.text, "markup")).toBe(plain);
  });

  it("recognises research notes whatever their case", () => {
    expect([isResearchNote(" Research "), isResearchNote(""), isResearchNote("todo")]).toEqual([true, false, false]);
    expect([noteCategoryLabel(null), noteCategoryLabel(" RESEARCH"), noteCategoryLabel("Letters")]).toEqual(["Person note", "Research note", "Letters"]);
  });
});
