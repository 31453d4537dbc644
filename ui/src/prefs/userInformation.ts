// The user's own details, kept per tree in the UI setting "user.info" as
// JSON, written as the submitter of exported GEDCOM files and printed as the
// preparer of charts and reports. A missing or unreadable member reads as an
// empty text.

export const USER_INFO_SETTING = "user.info";

export interface UserInformation {
  name: string;
  address: string;
  phone: string;
  email: string;
}

const MEMBERS = ["name", "address", "phone", "email"] as const;

export function parseUserInformation(stored: unknown): UserInformation {
  let value: unknown = null;
  if (typeof stored === "string") {
    try {
      value = JSON.parse(stored);
    } catch {
      value = null;
    }
  }
  const record = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  const read = (member: string) => (typeof record[member] === "string" ? (record[member] as string) : "");
  return Object.fromEntries(MEMBERS.map((member) => [member, read(member)])) as unknown as UserInformation;
}

/** The preparer's name, address lines, phone and e-mail, trimmed, blanks dropped. */
export function preparerLines(stored: unknown): string[] {
  const info = parseUserInformation(stored);
  const lines = [info.name, ...info.address.split(/\r?\n/), info.phone, info.email];
  return lines.map((line) => line.trim()).filter((line) => line !== "");
}
