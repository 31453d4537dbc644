// The information line after saving a death that marked the person's
// couples deceased, so the user learns why their status changed.

import { formatCount } from "../kit/counts";

export function relationshipsDeceasedInfo(count: number, personLabel: string | null | undefined): string {
  const subject = count === 1 ? "One relationship" : `${formatCount(count)} relationships`;
  return `${subject} of ${personLabel || "this person"} ${count === 1 ? "is" : "are"} now marked Deceased (Tools → Options → General).`;
}
