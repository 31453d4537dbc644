import { describe, expect, it } from "vitest";
import { preparerLines } from "../../../src/prefs/userInformation";

describe("the preparer's lines", () => {
  it.each([
    [null, []],
    [undefined, []],
    ["", []],
    ["null", []],
    ['["Ann Lee"]', []],
    ['"Ann Lee"', []],
    [JSON.stringify({ name: 7, address: ["1 High St"], phone: " 0123 ", email: true }), ["0123"]],
    [JSON.stringify({ address: "1 High St\r\nOakford\n" }), ["1 High St", "Oakford"]],
  ])("%j gives %j", (stored, lines) => expect(preparerLines(stored)).toEqual(lines));
});
