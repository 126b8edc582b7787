# The driver rig's rate comparison: one line "BARE CLI" (bytes/s) per pair of runs by turns in
# one boot, the bare read/write loop first. Prints both programs' rates, quorvel-cli's share of
# the bare loop's rate over all pairs (its mean rate against the loop's) and the median of the
# pairs' shares, which one run far off the others moves least.
#   awk -v port=NAME -f pair_rates.awk
function median(values, count,    i, j, swap) {
    for (i = 2; i <= count; i++)
        for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
            swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
        }
    return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
}
NF == 2 && $1 > 0 {
    pairs++
    bare += $1; cli += $2
    bareList = bareList (pairs > 1 ? " " : "") $1
    cliList = cliList (pairs > 1 ? " " : "") $2
    shares[pairs] = 100 * $2 / $1
}
END {
    if (pairs == 0) { print "  " port ": no rates"; exit }
    printf "  %s: bare read/write loop %s bytes/s\n", port, bareList
    printf "  %s: quorvel-cli %s bytes/s\n", port, cliList
    printf "  %s: quorvel-cli %.0f %% of the bare loop over %d pairs (median of the pairs %.0f %%)\n",
        port, 100 * cli / bare, pairs, median(shares, pairs)
}
