// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's click table, row for row, played on the page with the mouse.
import { clickAt, clickItem, clickRows, expect, flyPlace, openGame, placeFly, score, shown, test } from './rig.mjs';

async function enterPhase(page, phase, flyPlaces) {
    if (phase === 'choosing')
        return;
    await clickItem(page, 'NormalOption');
    if (phase === 'chosen')
        return;
    await clickItem(page, 'StartButton');
    for (const corner of flyPlaces)
        await placeFly(page, corner);
    if (phase === 'playing')
        return;
    const [x, y] = await flyPlace(page);
    await clickAt(page, [x + 5, y + 5]);
}

for (const row of clickRows) {
    test(`click: ${row.name}`, async ({ page }) => {
        await openGame(page, { paused: true });
        await enterPhase(page, row.phase, row.flyPlaces);
        const before = await score(page);

        await clickAt(page, row.point, row.button);

        if (row.after === 'ended') {
            await expect(page.locator('#ended')).toBeVisible();
            await expect(page.locator('#ThokForm')).toBeHidden();
            return;
        }
        expect(await score(page) - before, 'change of score').toBe(row.change);
        const playing = row.after === 'playing';
        const afterHit = row.after === 'after hit';
        expect(await shown(page, 'FlyImage')).toBe(playing);
        expect(await shown(page, 'SplatImage')).toBe(afterHit);
        expect(await shown(page, 'ReStartButton')).toBe(afterHit);
        await expect(page.locator('#ended')).toBeHidden();
        // The timer runs while the fly plays, and only then: two jumps'
        // time moves the fly, or changes nothing.
        const place = await flyPlace(page);
        const held = await score(page);
        await page.clock.runFor(2000);
        if (playing)
            expect(await flyPlace(page)).not.toEqual(place);
        else
            expect(await score(page)).toBe(held);
    });
}
