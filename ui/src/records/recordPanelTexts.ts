// The texts of the web link and task panels that depend on the record they
// are attached to or on what the user is about to delete.

import { recordNoun, recordNounTitle } from "./recordWords";

export function webLinksEmptyHint(kind: string): { title: string; text: string } {
  return {
    title: `${recordNounTitle(kind)} web links`,
    text: `Type a name and web address above and click New to add a link to this ${recordNoun(kind)}.`,
  };
}

export function tasksEmptyHint(kind: string, completedHidden: boolean): { title: string; text: string } {
  const noun = recordNoun(kind);
  return {
    title: `${recordNounTitle(kind)} tasks`,
    text: completedHidden
      ? `Every task on this ${noun} is completed. Tick Show completed to see them.`
      : `Type a task above and click New to add it to this ${noun}.`,
  };
}

export function deleteWebLinkQuestion(link: { title?: string | null; url: string }): string {
  return `Delete the web link “${link.title || link.url}”? You can undo this with Ctrl+Z.`;
}

export function deleteTaskQuestion(text: string): string {
  return `Delete this research task?\n\n${text}\n\nYou can undo this with Ctrl+Z.`;
}

export function webLinkOpenTitle(openable: boolean): string {
  return openable ? "Open in your web browser" : "Only http and https links can be opened";
}
