// Preview renders are superseded, not cancelled: each takes a job number and only the newest
// job's result or failure is shown.
export function createNewestGate() {
  let newest = 0;
  return {
    /** Marks a new job as the newest and answers its number. */
    begin(id?: number): number {
      newest = id ?? newest + 1;
      return newest;
    },
    isNewest: (id: number): boolean => id === newest,
  };
}
