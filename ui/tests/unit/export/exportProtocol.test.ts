import { describe, expect, it } from "vitest";
import { exportFile, exportSvgText, writeExport, type ExportPorts } from "../../../src/exporting/exportProtocol";
import { safeFileName } from "../../../src/exporting/fileNames";
import { pngPixelSize, pngScale } from "../../../src/exporting/pngScale";
import { chartSvgText } from "../../../src/exporting/chartSvg";

// A back end that answers the dialog with `picked`, knows the files in
// `existing`, and refuses a write over an existing file unless told to overwrite.
function fakeBackEnd(picked: string | null, existing: string[], answer = false, appearsLater: string[] = []) {
  const calls: [string, Record<string, unknown>][] = [];
  const questions: string[] = [];
  const files = new Set(existing);
  const ports: ExportPorts = {
    call: async (command, args) => {
      calls.push([command, args]);
      if (command === "choose_path") return picked;
      if (command === "export_path_exists") {
        const exists = files.has(args.path as string);
        appearsLater.forEach((path) => files.add(path));
        return exists;
      }
      if (files.has(args.path as string) && !args.overwrite) throw "Confirm overwrite: this file already exists";
      files.add(args.path as string);
      return null;
    },
    confirm: async (text) => {
      questions.push(text);
      return answer;
    },
  };
  return { calls, questions, ports };
}

describe("export protocol", () => {
  it("overwrites a file the user picked knowingly, without asking again", async () => {
    const backEnd = fakeBackEnd("/tmp/a.svg", ["/tmp/a.svg"]);
    expect(await exportSvgText("<svg/>", "Tree", backEnd.ports)).toBe("/tmp/a.svg");
    expect(backEnd.calls[0]).toEqual(["choose_path", { kind: "chart", save: true, defaultName: "Tree.svg" }]);
    expect(backEnd.calls[2]).toEqual(["chart_export", { path: "/tmp/a.svg", svg: "<svg/>", overwrite: true }]);
    expect(backEnd.questions).toEqual([]);
  });

  it("asks once about a file that appeared after the dialog; declining writes nothing", async () => {
    const backEnd = fakeBackEnd("/tmp/a.svg", [], false, ["/tmp/a.svg"]);
    expect(await exportSvgText("<svg/>", "A/B:C?", backEnd.ports)).toBeNull();
    expect(backEnd.calls[0]![1].defaultName).toBe("A_B_C_.svg");
    expect(backEnd.questions).toEqual(["Replace the existing file “/tmp/a.svg”?"]);
    expect(backEnd.calls.filter(([command]) => command === "chart_export")).toHaveLength(1);
  });

  it("writes again with overwrite once the user accepts", async () => {
    const backEnd = fakeBackEnd(null, ["/tmp/b.png"], true);
    expect(await writeExport("chart_export_png", "/tmp/b.png", { bytes: new Uint8Array([1]) }, backEnd.ports)).toBe(true);
    expect(backEnd.calls.map(([, args]) => args.overwrite)).toEqual([false, true]);
  });

  it("passes other refusals on and makes nothing when the dialog is cancelled", async () => {
    const refusing: ExportPorts = {
      call: async (command) => {
        if (command === "choose_path") return "/tmp/a.txt";
        if (command === "export_path_exists") throw "state poisoned";
        throw "Use an .svg filename";
      },
      confirm: async () => true,
    };
    await expect(exportSvgText("<svg/>", "x", refusing)).rejects.toBe("Use an .svg filename");
    let produced = false;
    const cancelled = fakeBackEnd(null, []);
    const result = await exportFile("pdf", "x.pdf", "report_export_pdf", () => {
      produced = true;
      return { bytes: new Uint8Array() };
    }, cancelled.ports);
    expect([result, produced, cancelled.calls.length]).toEqual([null, false, 1]);
  });
});

describe("file names and PNG size", () => {
  it("replaces every character a file name cannot hold", () => {
    expect(safeFileName('a<b>c:d"e/f\\g|h?i*j\u0001k\u001fl')).toBe("a_b_c_d_e_f_g_h_i_j_k_l");
    expect(safeFileName("Smith family – 1870")).toBe("Smith family – 1870");
  });

  it.each([
    [20000, 20000, { width: 10954, height: 10954 }],
    [400, 300, { width: 833, height: 625 }],
    [100000, 50, { width: 16384, height: 8 }],
    [0.1, 0.1, { width: 1, height: 1 }],
    [72, 72, { width: 150, height: 150 }],
    [612, 792, { width: 1275, height: 1650 }],
    [0.1, 10, { width: 1, height: 20 }],
  ])("a %d × %d chart gives %j", (width, height, pixels) => {
    expect(pngPixelSize(width, height)).toEqual(pixels);
  });

  it("keeps the pixel budget for a large chart", () => {
    expect(pngScale(20000, 20000)).toBeCloseTo(Math.sqrt(0.3));
  });
});

describe("chart SVG document", () => {
  it("carries the look, drops private elements and the pan, and sizes the view box", () => {
    document.head.innerHTML = "<style>.n { font-weight: 700 }</style>";
    document.body.innerHTML = `<svg style="transform: scale(2)">
      <g transform="translate(5,5)"><text class="n" style="fill: rgb(1, 2, 3)">Anna</text><image data-private="1"/></g></svg>`;
    const svg = chartSvgText(document.querySelector("svg")!, 300, 200);
    expect(svg).toContain('xmlns="http://www.w3.org/2000/svg"');
    expect(svg).toContain('viewBox="0 0 300 200"');
    expect(svg).toContain('fill="rgb(1, 2, 3)"');
    expect(svg).toContain('font-weight="700"');
    expect(svg).not.toContain("data-private");
    expect(svg).not.toContain("translate");
    expect(svg).not.toContain("scale(2)");
    expect(chartSvgText(document.querySelector("svg")!, undefined, undefined, { includePrivate: true })).toContain("data-private");
  });
});
