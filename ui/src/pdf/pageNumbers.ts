// Two passes for real page numbers: a document whose name index prints the
// pages its entries landed on is laid out once to learn them, then again
// with them.
import type { AnchorPages, PdfDefinition } from "./pdfDefinition";
import type { PdfResult } from "./pdfEngine";

/** Builds and renders once; when page numbers are needed, builds again with the pages of the first layout. */
export async function makeWithPageNumbers(
  build: (pageNumbers?: AnchorPages) => PdfDefinition,
  render: (definition: PdfDefinition) => Promise<PdfResult>,
  needsNumbers: boolean,
): Promise<PdfResult> {
  const first = await render(build());
  if (!needsNumbers) return first;
  return render(build(first.anchorPages));
}
