// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games in real time, and the overflow report.
import { clickAt, clickItem, desktop, expect, flyPlace, grabArea, keep, openGame, rectOf, sameAt, score, shown, test } from './rig.mjs';

// The times at which the fly jumps, from Start, as the page sees them. The
// page is kept busy across the third jump's due time, so that it runs late.
async function jumpTimes(page, count, interval) {
    return page.evaluate(async ([count, interval]) => {
        const fly = document.getElementById('FlyImage');
        const times = [];
        let start = 0;
        let moves = 0;
        await new Promise((resolve) => {
            new MutationObserver(() => {
                // Start's own move of the fly is not a jump.
                if (moves++ === 0)
                    return;
                times.push(performance.now() - start);
                if (times.length === 2) {
                    setTimeout(() => {
                        const until = performance.now() + 150;
                        while (performance.now() < until);
                    }, interval - 50);
                }
                if (times.length === count)
                    resolve();
            }).observe(fly, { attributes: true, attributeFilter: ['style'] });
            start = performance.now();
            document.getElementById('StartButton').click();
        });
        return times;
    }, [count, interval]);
}

// Waits for the fly's next jump, so that the test has a whole interval to act.
async function nextJump(page) {
    await page.evaluate(() => new Promise((resolve) => {
        const observer = new MutationObserver(() => {
            observer.disconnect();
            resolve();
        });
        observer.observe(document.getElementById('FlyImage'), { attributes: true, attributeFilter: ['style'] });
    }));
}

for (const [level, interval] of [['EasyOption', 800], ['NormalOption', 700], ['DifficultOption', 600]]) {
    test(`the pace of ${level}: a jump every ${interval} ms, without drift`, async ({ page }) => {
        await openGame(page);
        await clickItem(page, level);
        const jumps = 6;
        const times = await jumpTimes(page, jumps, interval);
        // The first jump one interval after Start, each later one due a
        // whole number of intervals after it, however late the one before
        // ran: the third, held up, comes late, and the fourth on time again.
        times.forEach((time, i) => {
            const message = `jump ${i + 1} at ${time.toFixed(1)} ms: ${times.map((t) => t.toFixed(1)).join(', ')}`;
            expect(time, message).toBeGreaterThanOrEqual((i + 1) * interval - 2);
            if (i === 2)
                expect(time, message).toBeGreaterThanOrEqual(3 * interval + 50);
            else
                expect(time, message).toBeLessThan((i + 1) * interval + 60);
        });
        // Each jump costs 2, shown at the next jump.
        expect(await score(page)).toBe(50 - 2 * (jumps - 1));
    });
}

test('a whole game: misses, a level, Start, the fly found and hit, the splat, ReStart, End', async ({ page }) => {
    await openGame(page);
    const reference = desktop(1);
    await clickAt(page, [10, 430]);
    await clickAt(page, [405, 360]);
    expect(await score(page)).toBe(30);
    await clickItem(page, 'DifficultOption');
    await expect(page.locator('#StartButton')).toBeVisible();
    await clickItem(page, 'StartButton');
    for (const name of ['StartButton', 'Label3', 'EasyOption', 'NormalOption', 'DifficultOption', 'Label4'])
        expect(await shown(page, name), name).toBe(false);
    // Found on the screen where the page shows it, the fly is pressed within
    // the interval. The label shows the score from before the last jump,
    // whose cost shows with the hit.
    // End lies over the fly: a jump under it is let pass.
    const end = await rectOf(page, 'EndButton');
    let x = 0, y = 0;
    for (let tries = 0; tries < 20; ++tries) {
        await nextJump(page);
        [x, y] = await flyPlace(page);
        if (x + 31 <= end.x || y + 33 <= end.y)
            break;
    }
    const shot = await grabArea(page);
    expect(sameAt(shot, reference.fly, [x, y]), 'the fly on the screen').toBe(0);
    const before = await score(page);
    await clickAt(page, [x + 15, y + 16]);
    expect(await score(page)).toBe(before - 2 + 50);
    expect(await shown(page, 'FlyImage')).toBe(false);
    await expect(page.locator('#SplatImage')).toBeVisible();
    await expect(page.locator('#ReStartButton')).toBeVisible();
    const splat = await page.evaluate(() => [document.getElementById('SplatImage').offsetLeft, document.getElementById('SplatImage').offsetTop]);
    expect(splat).toEqual([x, y]);
    keep('after-a-hit.png', await page.locator('#ThokForm').screenshot());
    // Nothing moves after the hit.
    const held = await score(page);
    await page.waitForTimeout(1000);
    expect(await score(page)).toBe(held);
    await clickItem(page, 'ReStartButton');
    await expect(page.locator('#FlyImage')).toBeVisible();
    expect(await shown(page, 'SplatImage')).toBe(false);
    await page.waitForTimeout(700);
    keep('playing.png', await page.locator('#ThokForm').screenshot());
    await clickItem(page, 'EndButton');
    await expect(page.locator('#ended')).toBeVisible();
    await expect(page.locator('#ended')).toContainText('The game has ended');
    keep('ended.png', await page.screenshot());
    // Ended, nothing runs: no jump changes the page any more.
    const place = await flyPlace(page);
    await page.waitForTimeout(800);
    expect(await flyPlace(page)).toEqual(place);
    // Playing again starts afresh.
    await page.getByRole('button', { name: 'Play again' }).click();
    await page.waitForSelector('html[data-ready]', { state: 'attached' });
    await expect(page.locator('#ThokForm')).toBeVisible();
    expect(await score(page)).toBe(50);
});

test('the overflow report, with nothing counting behind it', async ({ page }) => {
    await openGame(page, { paused: true });
    // 3281 misses, pressed on the bare play area, bring the score to -32760.
    await page.evaluate(() => {
        const form = document.getElementById('ThokForm');
        for (let i = 0; i < 3281; ++i)
            form.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, isPrimary: true, button: 0 }));
    });
    expect(await score(page)).toBe(-32760);
    await clickItem(page, 'EasyOption');
    await clickItem(page, 'StartButton');
    // -32770 does not fit.
    await clickAt(page, [10, 430]);
    const report = page.locator('dialog#report');
    await expect(report).toBeVisible();
    await expect(report).toContainText('Overflow: the score has gone past the range it can hold, -32768 to 32767. The game ends.');
    // The message is the dialog's description, read with it.
    await expect(report).toHaveAccessibleDescription('Overflow: the score has gone past the range it can hold, -32768 to 32767. The game ends.');
    expect(await page.evaluate(() => document.getElementById('report').matches(':modal'))).toBe(true);
    keep('overflow.png', await page.screenshot());
    // Neither a jump, nor a press on the bare area, on the fly or on End counts now.
    const place = await flyPlace(page);
    await page.clock.runFor(5000);
    expect(await flyPlace(page)).toEqual(place);
    await clickAt(page, [10, 430]);
    const [x, y] = place;
    await clickAt(page, [x + 15, y + 16]);
    await clickAt(page, [450, 392]);
    await page.keyboard.press('Tab');
    expect(await score(page)).toBe(-32760);
    await expect(page.locator('#ended')).toBeHidden();
    // OK ends the game, as End does.
    await page.getByRole('button', { name: 'OK' }).click();
    await expect(report).toBeHidden();
    await expect(page.locator('#ended')).toBeVisible();
    // The ended view is the page's main part now.
    await expect(page.getByRole('main', { name: 'The game has ended.' })).toBeVisible();
});
