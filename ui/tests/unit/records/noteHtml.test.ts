import { describe, expect, it } from "vitest";
import { htmlNoteText, looksLikeHtml } from "../../../src/records/noteHtml";
import { notePlainText } from "../../../src/records/noteMarkup";

describe("notes written as HTML", () => {
  it.each([
    ['<p style="text-align:left">&nbsp;Born at sea.</p>', "Born at sea."],
    ["<p>Birthdate: 860</p><p>Died: 900</p>", "Birthdate: 860\n\nDied: 900"],
    ["Line one<br>Line two<BR />Line three", "Line one\nLine two\nLine three"],
    ["<ul><li>First</li><li>Second</li></ul>", "First\nSecond"],
    ["<div><font face=\"Arial\">Tom &amp; Ann &lt;Hale&gt; &quot;Jr&quot; &#8211; &#x41;</font></div>", 'Tom & Ann <Hale> "Jr" – A'],
    ["<p>one</p>\n\n<p></p><p></p><p>two</p>", "one\n\ntwo"],
    ["<!-- saved by another program --><span>kept</span>", "kept"],
    ["<p>&unknown; stays</p>", "&unknown; stays"],
  ])("prints %j as %j", (html, text) => {
    expect(looksLikeHtml(html)).toBe(true);
    expect(htmlNoteText(html)).toBe(text);
    expect(notePlainText(html, "plain")).toBe(text);
  });

  it.each(["a < b and c > d", "Tom & Ann &nbsp; as typed", "<unknown tag> stays", "x<y"])("leaves the plain note %j as it is", (text) => {
    expect(looksLikeHtml(text)).toBe(false);
    expect(notePlainText(text, "plain")).toBe(text);
  });
});
