// The web links and research tasks attached to one record, loaded together
// and reloaded after the data revision or a change made in a panel.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";

// A type, not an interface, so that it passes as a JSON value.
export type RecordTarget = {
  kind: string;
  id: number;
};

export interface WebLink {
  id: number;
  target: RecordTarget | null;
  title: string;
  url: string;
}

export interface RecordTask {
  id: number;
  text: string;
  complete: boolean;
  priority: number;
  due_date: string | null;
}

export interface RecordAttachmentsData {
  links: WebLink[];
  tasks: RecordTask[];
  loaded: boolean;
  error: string | null;
  counts: { links: number; openTasks: number };
  refresh: () => void;
}

export function useRecordAttachments(target: RecordTarget | null, revision: number, enabled = true): RecordAttachmentsData {
  const [local, setLocal] = useState(0);
  const on = enabled && target !== null;
  const version = revision * 1000 + local;
  const links = useCommandQuery<WebLink[]>("list_web_links", { target }, version, on);
  const tasks = useCommandQuery<RecordTask[]>("list_tasks", { filter: { target } }, version, on);
  const linkList = links.data ?? [];
  const taskList = tasks.data ?? [];
  return {
    links: linkList,
    tasks: taskList,
    loaded: links.data !== null && tasks.data !== null,
    error: links.error ?? tasks.error,
    counts: { links: linkList.length, openTasks: taskList.filter((task) => !task.complete).length },
    refresh: () => setLocal((count) => count + 1),
  };
}
