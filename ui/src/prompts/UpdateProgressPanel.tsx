// The small panel every window shows while an accepted update downloads
// and installs, fed by the back end's progress events. A window opened in
// the middle of an update asks for the current record once.
import { updateProgress } from "../api/commands";
import { useEffect, useRef, useState } from "react";
import { listenUpdateProgress, listenUpdateReveal, type UpdateProgress } from "../api/events";
import { useSubscription } from "../api/useSubscription";
import { progressTexts } from "./updateProgressText";
import "./prompts.css";

export function UpdateProgressPanel() {
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [hidden, setHidden] = useState(false);
  const delivered = useRef(false);

  useSubscription(listenUpdateProgress, (record: UpdateProgress | null) => {
    delivered.current = true;
    setProgress(record);
    if (!record || (record.phase === "downloading" && record.received === 0)) setHidden(false);
  });
  useSubscription(listenUpdateReveal, (record: UpdateProgress) => {
    delivered.current = true;
    setProgress(record);
    setHidden(false);
  });

  useEffect(() => {
    let current = true;
    updateProgress().then(
      (record) => {
        if (current && !delivered.current && record && typeof record === "object") setProgress(record as UpdateProgress);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, []);

  if (!progress || hidden) return null;
  const texts = progressTexts(progress);
  return (
    <div className="update-progress" role="status" aria-live="polite" aria-label="Software update">
      <strong id="update-progress-title">{texts.title}</strong>
      {texts.value ? (
        <progress aria-labelledby="update-progress-title" max={texts.value.total} value={texts.value.received} />
      ) : (
        <progress aria-labelledby="update-progress-title" />
      )}
      <span className="update-progress__detail">{texts.detail}</span>
      <button type="button" title="Help → Check for Updates… shows it again" onClick={() => setHidden(true)}>
        Hide
      </button>
    </div>
  );
}
