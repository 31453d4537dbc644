import { describe, expect, it } from "vitest";
import { jpegPicture, jpegSize } from "../../../src/pdf/jpegPicture";
import { pdfString, writePdf, type PdfPage } from "../../../src/pdf/pdfWriter";
import { latin1, readPdf } from "./pdfBytes";

// The smallest JPEG header the frame reader needs: start of image, one APP0 segment, a baseline frame of 3 × 2 pixels.
const JPEG = new Uint8Array([
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x4a, 0x46, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x00, 0x03, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01,
  0x03, 0x11, 0x01, 0xff, 0xd9,
]);
const jpegDataUrl = `data:image/jpeg;base64,${btoa(latin1(JPEG))}`;

const page = (operations: PdfPage["operations"]): PdfPage => ({ width: 612, height: 792, operations });
const text = (value: string) => ({ kind: "text" as const, x: 54, y: 60, size: 9, font: "Helvetica" as const, color: "#1E2227", text: value });

describe("the PDF writer", () => {
  it("writes every object at the offset its cross-reference entry gives, and counts the pages", () => {
    const bytes = writePdf({ title: "Hale family", creator: "Quorvel", pictures: [], pages: [page([text("one")]), page([text("two")]), page([])] });
    const pdf = readPdf(bytes);
    expect(pdf.text.startsWith("%PDF-1.4\n")).toBe(true);
    expect(pdf.pageCount).toBe(3);
    expect(pdf.pageStrings).toEqual([["one"], ["two"], []]);
    expect(pdf.objects.get(3)).toContain("/Title (Hale family) /Creator (Quorvel)");
  });

  it.each([
    ["(1820) a\\b", "(\\(1820\\) a\\\\b)"],
    ["Zoë – “née” …", "(Zo\xeb \x96 \x93n\xe9e\x94 \x85)"],
    ["☑ ★★ 漢", "([x] ** ?)"],
  ])("writes %j as the literal %j", (value, literal) => {
    expect(pdfString(value)).toBe(literal);
  });

  it("keeps escaped parentheses and backslashes readable after a round trip", () => {
    const pdf = readPdf(writePdf({ title: "t", creator: "Quorvel", pictures: [], pages: [page([text("John (Jack) Hale \\ Leeds")])] }));
    expect(pdf.pageStrings[0]).toEqual(["John (Jack) Hale \\ Leeds"]);
  });

  it("embeds a JPEG picture as an image of its own size, bytes unchanged, drawn on the page", () => {
    const picture = jpegPicture(jpegDataUrl)!;
    expect(picture).toMatchObject({ width: 3, height: 2 });
    const bytes = writePdf({
      title: "t",
      creator: "Quorvel",
      pictures: [picture],
      pages: [page([{ kind: "picture", x: 54, y: 54, width: 90, height: 60, picture: 0 }])],
    });
    const pdf = readPdf(bytes);
    const image = [...pdf.objects.values()].find((object) => object.includes("/Subtype /Image"))!;
    expect(image).toContain("/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 29");
    expect(image).toContain(`stream\n${latin1(JPEG)}\nendstream`);
    expect(pdf.text).toContain("90 0 0 60 54 678 cm /Im0 Do");
  });

  it("refuses what is no JPEG", () => {
    expect(jpegPicture("data:image/png;base64,iVBORw0KGgo=")).toBeNull();
    expect(jpegPicture("data:image/jpeg;base64,%%%")).toBeNull();
    expect(jpegSize(new Uint8Array([0xff, 0xd8, 0x00, 0x00]))).toBeNull();
  });
});
