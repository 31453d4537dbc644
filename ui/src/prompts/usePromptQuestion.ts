// One start-up question's life: ask the back end whether it is due, show
// it, send the answer (a failed answer is ignored) and hide it. Answers that
// arrive after the component has gone are dropped.
import { useEffect, useRef, useState } from "react";
import { invoke } from "../api/bridge";

type PromptPhase = "asking" | "shown" | "done";

export interface PromptQuestion {
  phase: PromptPhase;
  answering: boolean;
  answer: (accepted: boolean) => void;
  dismiss: () => void;
}

export function usePromptQuestion(
  neededCommand: string,
  answerCommand: string,
  answerKey: string,
  onDone?: () => void,
): PromptQuestion {
  const [phase, setPhase] = useState<PromptPhase>("asking");
  const [answering, setAnswering] = useState(false);
  const mounted = useRef(true);
  const done = useRef(onDone);
  done.current = onDone;

  const finish = () => {
    if (!mounted.current) return;
    setPhase("done");
    done.current?.();
  };

  useEffect(() => {
    mounted.current = true;
    invoke(neededCommand).then(
      (needed) => {
        if (!mounted.current) return;
        if (needed === true) setPhase("shown");
        else finish();
      },
      () => finish(),
    );
    return () => {
      mounted.current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- Asked once per mount.
  }, []);

  const answer = (accepted: boolean) => {
    setAnswering(true);
    invoke(answerCommand, { [answerKey]: accepted })
      .catch(() => {})
      .finally(() => {
        if (!mounted.current) return;
        setAnswering(false);
        finish();
      });
  };

  return { phase, answering, answer, dismiss: finish };
}
